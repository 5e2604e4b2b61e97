// The best four hours of the analysis day on a band and path, as the text the results show.
import { formatUTCHour, approximateSolarHour } from '../geo/timeWindows.js';
import { midpoint } from '../geo/greatCircle.js';
import { instantMs, endpoint, solarIndices } from './modelInputs.js';
import { modelNum } from './settingsFallback.js';
import { bestScore } from './mechanisms.js';
import { pathWeighting, pathScore } from './pathScore.js';
import { skyAt } from './sky.js';

const HOUR_MS = 3600000;
const DAY_MS = 24 * HOUR_MS;
const WINDOW_HOURS = 4;
// Means and scores closer than this are one value: sums of the same samples in another order may
// differ in the last bit, and the earlier hour must still win such a tie.
const TIE = 1e-9;

/**
 * Where the solar indices came from, as the window text names it: a NOAA forecast, NOAA observations,
 * or entered/manual values (which include every conservative fallback record).
 */
export function solarSourceLabel(solar) {
  if (solar?.forecast === true) return 'NOAA daily forecast inputs';
  const source = String(solar?.source ?? '');
  const fallback = source.startsWith('NOAA unavailable:') || source.endsWith('conservative fallback');
  return source.includes('NOAA') && !fallback ? 'latest NOAA observed inputs' : 'entered/manual inputs';
}

/** Start of the UTC day (epoch ms) of an instant and the sky at each of its 24 whole hours. */
export function daySkies(ms, origin, destination, mid = midpoint(origin, destination)) {
  const dayStart = Math.floor(ms / DAY_MS) * DAY_MS;
  const hours = [];
  for (let h = 0; h < 24; h++) hours.push(skyAt(dayStart + h * HOUR_MS, origin, destination, mid));
  return { dayStart, hours };
}

/**
 * The path score and winning mechanism {score, mechanism} of a band over `d` miles at each whole UTC hour
 * of prepared day skies, with the seasonal weighting and day/night emphasis applied (no antennas).
 */
export function hourlySamples(band, d, day, indices, weighting) {
  return day.hours.map((sky) => {
    const candidate = bestScore(band, d, sky, indices);
    return candidate
      ? { score: pathScore(candidate.score, sky.midSun, weighting), mechanism: candidate.mechanism }
      : { score: 0, mechanism: '' };
  });
}

/**
 * Window text for a band over `d` miles from prepared day skies (see daySkies), solar indices, the
 * settings' path weighting, the two endpoints and the solar source label.
 */
export function scanWindow(band, d, day, indices, weighting, origin, destination, sourceLabel) {
  const samples = hourlySamples(band, d, day, indices, weighting);
  const scores = samples.map((sample) => sample.score);
  let start = 0;
  let bestSum = -Infinity;
  for (let s = 0; s < 24; s++) {
    let sum = 0;
    for (let i = 0; i < WINDOW_HOURS; i++) sum += scores[(s + i) % 24];
    if (sum > bestSum + TIE) {
      bestSum = sum;
      start = s;
    }
  }
  let peak = 0;
  for (let h = 1; h < 24; h++) if (scores[h] > scores[peak] + TIE) peak = h;
  const end = (start + WINDOW_HOURS) % 24;
  const solarHour = (hour, lon) => formatUTCHour(Math.round(approximateSolarHour(hour, lon)));
  const date = new Date(day.dayStart).toISOString().slice(0, 10);
  return (
    `${date} ${formatUTCHour(start)}–${formatUTCHour(end)} UTC; ` +
    `approx. ${solarHour(start, origin.longitude)}–${solarHour(start + WINDOW_HOURS, origin.longitude)} origin solar time and ` +
    `${solarHour(start, destination.longitude)}–${solarHour(start + WINDOW_HOURS, destination.longitude)} DX solar time; ` +
    `peak ${samples[peak].mechanism} near ${formatUTCHour(peak)} UTC (${sourceLabel}, 24-hour planning scan)`
  );
}

/**
 * Best four-hour window of the instant's UTC day for a band over `distanceMiles` between two location
 * records, under a solar record and the settings (seasonal weighting, day/night emphasis), as text.
 */
export function bestModeledWindow(band, distanceMiles, instant, origin, destination, solar, settings) {
  const o = endpoint(origin);
  const dest = endpoint(destination);
  const d = Math.max(0, modelNum(distanceMiles, 0));
  const day = daySkies(instantMs(instant), o, dest);
  return scanWindow(String(band), d, day, solarIndices(solar), pathWeighting(settings), o, dest, solarSourceLabel(solar));
}
