// The best four hours of the analysis day on a band and path, as the text the results show.
import { formatUTCHour, approximateSolarHour } from '../geo/timeWindows.js';
import { BAND_FREQUENCIES } from '../core/bands.js';
import { greatCircle, midpoint } from '../geo/greatCircle.js';
import { mufGate, pathMufModel } from './pathMuf.js';
import { instantMs, endpoint, solarIndices } from './modelInputs.js';
import { modelNum } from './settingsFallback.js';
import { pathBases, winnerAt } from './mechanisms.js';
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

/**
 * Start of the UTC day (epoch ms) of an instant, the sky at each of its 24 whole hours, and the day's
 * date as YYYY-MM-DD (written once here rather than once per band).
 */
export function daySkies(ms, origin, destination, mid = midpoint(origin, destination)) {
  const dayStart = Math.floor(ms / DAY_MS) * DAY_MS;
  const hours = [];
  for (let h = 0; h < 24; h++) hours.push(skyAt(dayStart + h * HOUR_MS, origin, destination, mid));
  return { dayStart, hours, date: new Date(dayStart).toISOString().slice(0, 10) };
}

// A band above the path's MUF scores at most this in the hour scan, as in the results.
const CLOSED_MAX_SCORE = 5;

/**
 * Path score and winning mechanism {score, mechanism, closed} at each hour of prepared day skies, for
 * prepared mechanism bases (see pathBases) and, when given, the band's MUF gate at each hour (see
 * mufGate). All hours of one UTC day share the month and the season, so where the band is open the
 * winner depends only on whether the midpoint is daylit and an endpoint is in the gray line: it is
 * worked out once for each of those four cases met, and only the emphasis is applied hour by hour.
 */
function _samples(bases, day, weighting, gates = null) {
  // Winners of the four sky cases with the band open (0–3) and closed (4–7); in between the
  // probability differs from hour to hour, so those hours are worked out one by one.
  const winners = [null, null, null, null, null, null, null, null];
  return day.hours.map((sky, h) => {
    const gate = gates?.[h];
    const key = (sky.day ? 2 : 0) + (sky.gray ? 1 : 0);
    let winner;
    if (!gate || gate.open) winner = winners[key] ??= winnerAt(bases, sky);
    else if (gate.closed) winner = winners[key + 4] ??= winnerAt(bases, sky, gate);
    else winner = winnerAt(bases, sky, gate);
    const score = pathScore(winner.score, sky.midSun, weighting);
    return { score: winner.closed ? Math.min(score, CLOSED_MAX_SCORE) : score, mechanism: winner.mechanism, closed: winner.closed };
  });
}

/**
 * The path score and winning mechanism {score, mechanism} of a band over `d` miles at each whole UTC hour
 * of prepared day skies, with the seasonal weighting and day/night emphasis applied (no antennas).
 */
export function hourlySamples(band, d, day, indices, weighting, gates = null) {
  const bases = pathBases(band, d, indices);
  if (!bases) return day.hours.map(() => ({ score: 0, mechanism: '', closed: false }));
  return _samples(bases, day, weighting, gates);
}

/** Window text from hourly samples: best four-hour mean (earliest on a tie), solar hours and peak. */
function _windowText(samples, day, origin, destination, sourceLabel) {
  let start = 0;
  let bestSum = -Infinity;
  for (let s = 0; s < 24; s++) {
    let sum = 0;
    for (let i = 0; i < WINDOW_HOURS; i++) sum += samples[(s + i) % 24].score;
    if (sum > bestSum + TIE) {
      bestSum = sum;
      start = s;
    }
  }
  let peak = 0;
  for (let h = 1; h < 24; h++) if (samples[h].score > samples[peak].score + TIE) peak = h;
  const end = (start + WINDOW_HOURS) % 24;
  const solarHour = (hour, lon) => formatUTCHour(Math.round(approximateSolarHour(hour, lon)));
  const date = day.date ?? new Date(day.dayStart).toISOString().slice(0, 10);
  return (
    `${date} ${formatUTCHour(start)}–${formatUTCHour(end)} UTC; ` +
    `approx. ${solarHour(start, origin.longitude)}–${solarHour(start + WINDOW_HOURS, origin.longitude)} origin solar time and ` +
    `${solarHour(start, destination.longitude)}–${solarHour(start + WINDOW_HOURS, destination.longitude)} DX solar time; ` +
    `peak ${samples[peak].mechanism} near ${formatUTCHour(peak)} UTC (${sourceLabel}, 24-hour planning scan)`
  );
}

/** Window text for prepared mechanism bases (see pathBases); the arguments otherwise as scanWindow. */
export function scanBases(bases, day, weighting, origin, destination, sourceLabel, gates = null) {
  return _windowText(_samples(bases, day, weighting, gates), day, origin, destination, sourceLabel);
}

/**
 * Window text for a band over `d` miles from prepared day skies (see daySkies), solar indices, the
 * settings' path weighting, the two endpoints, the solar source label and, when given, the band's MUF
 * gate at each hour (see mufGate).
 */
export function scanWindow(band, d, day, indices, weighting, origin, destination, sourceLabel, gates = null) {
  const samples = hourlySamples(band, d, day, indices, weighting, gates);
  return _windowText(samples, day, origin, destination, sourceLabel);
}

/**
 * Best four-hour window of the instant's UTC day for a band over `distanceMiles` between two location
 * records, under a solar record and the settings (seasonal weighting, day/night emphasis), as text.
 */
export function bestModeledWindow(band, distanceMiles, instant, origin, destination, solar, settings) {
  const o = endpoint(origin);
  const dest = endpoint(destination);
  const d = Math.max(0, modelNum(distanceMiles, 0));
  const ms = instantMs(instant);
  const day = daySkies(ms, o, dest);
  const indices = solarIndices(solar);
  // A distance past the short path's is the long path, which leaves the origin the other way round.
  const short = greatCircle(o, dest);
  const bearing = d > short.distance + 1 ? (short.bearing + 180) % 360 : short.bearing;
  const muf = pathMufModel(o, bearing, d, indices.f107).day(ms);
  const f = BAND_FREQUENCIES[String(band)];
  const gates = f ? muf.map((m) => mufGate(f, m)) : null;
  return scanWindow(String(band), d, day, indices, pathWeighting(settings), o, dest, solarSourceLabel(solar), gates);
}
