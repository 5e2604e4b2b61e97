// NOAA SWPC products as the service publishes them, small enough to read in a test. The paths are the
// fixed ones the host asks for; the numbers are chosen so each product's contribution is recognisable.
export const NOAA_PATHS = {
  flux: '/products/summary/10cm-flux.json',
  kp: '/products/noaa-planetary-k-index.json',
  forecast: '/json/45-day-forecast.json',
  daily: '/text/daily-solar-indices.txt',
  archive: '/json/solar-cycle/swpc_observed_ssn.json',
};

const json = (value) => ({ body: JSON.stringify(value) });

/** Current F10.7 152, Kp 2.33 / Ap 9, SSN 121 (daily table) or 133 (archive), forecast for `forecastDay`. */
export function noaaRoutes({ forecastDay = '2099-01-01' } = {}) {
  return {
    [NOAA_PATHS.flux]: json([
      { time_tag: '2024-05-01T17:00:00', flux: '148' },
      { time_tag: '2024-05-01T20:00:00', flux: '152' },
    ]),
    [NOAA_PATHS.kp]: json([
      ['time_tag', 'Kp', 'a_running', 'station_count'],
      ['2024-05-01 15:00:00.000', '1.67', '6', '8'],
      ['2024-05-01 18:00:00.000', '2.33', '9', '8'],
    ]),
    [NOAA_PATHS.daily]: {
      type: 'text/plain',
      body: [
        ':Product: Daily Solar Data            DSD.txt',
        '#  Date        10.7cm  SESC Sunspot  Sunspot',
        '2000 04 29   176    135      900      2    -999      *   7  0  0',
        '2000 04 30   171    121      780      0    -999      *   3  0  0',
        '',
      ].join('\n'),
    },
    [NOAA_PATHS.archive]: json([
      { Obsdate: '2000-04-28T00:00:00', swpc_ssn: 120 },
      { Obsdate: '2000-04-29T00:00:00', swpc_ssn: 133 },
    ]),
    [NOAA_PATHS.forecast]: json({
      issued: '2024-05-01T00:00:00Z',
      data: [
        { time: `${forecastDay}T00:00:00`, metric: 'f107', value: 148 },
        { time: `${forecastDay}T00:00:00`, metric: 'ap', value: 12 },
      ],
    }),
  };
}
