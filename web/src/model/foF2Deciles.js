// Within-the-month variability of foF2 (ITU-R P.1239 Tables 2 and 3): the lower and upper decile
// factors by season, sunspot range, latitude and local time, and the probability of ITU-R P.533 that a
// frequency between them is supported.
import { DECILES_BASE64 } from './ionoCoefficients.data.js';

let _table = null;

function _factors() {
  if (!_table) {
    const binary = atob(DECILES_BASE64);
    _table = new Float64Array(binary.length);
    for (let i = 0; i < binary.length; i++) _table[i] = binary.charCodeAt(i) / 100;
  }
  return _table;
}

/** P.1239's season for a month (1–12) at a latitude: 0 winter (Nov–Feb north), 1 equinox, 2 summer. */
export function decileSeason(month, latDeg) {
  const north = month === 11 || month === 12 || month <= 2 ? 0 : month <= 4 || month >= 9 ? 1 : 2;
  return latDeg < 0 && north !== 1 ? 2 - north : north;
}

/**
 * The foF2 decile factors {lower, upper} at a place: lower × median is exceeded on 90 % of the days of
 * the month, upper × median on 10 %. Latitude rows are 5° apart (absolute latitude, linear between
 * rows); the local hour is rounded to the nearest whole hour.
 */
export function decileFactors(month, latDeg, localHour, r12) {
  const table = _factors();
  const season = decileSeason(month, latDeg);
  const level = r12 < 50 ? 0 : r12 <= 100 ? 1 : 2;
  const hour = ((Math.round(localHour) % 24) + 24) % 24;
  const row = (90 - Math.min(90, Math.abs(latDeg))) / 5;
  const r0 = Math.min(18, Math.floor(row));
  const r1 = Math.min(18, r0 + 1);
  const w = row - r0;
  const at = (kind, r) => table[(((kind * 3 + season) * 3 + level) * 19 + r) * 24 + hour];
  const read = (kind) => at(kind, r0) * (1 - w) + at(kind, r1) * w;
  return { lower: read(0), upper: read(1) };
}

/**
 * Probability (0–1) that a frequency `f` is below the path MUF on a day of the month, from the median
 * MUF and its decile factors (P.533): 0.5 at the median, 0.9 at lower × median, 0.1 at upper × median,
 * bounded to 0–1 beyond.
 */
export function supportProbability(f, muf50, lower, upper) {
  if (!(muf50 > 0)) return 0;
  let percent;
  if (f < muf50) percent = 130 - 80 / (1 + (1 - f / muf50) / (1 - lower));
  else percent = 80 / (1 + (f / muf50 - 1) / (upper - 1)) - 30;
  return Math.min(100, Math.max(0, percent)) / 100;
}
