// Number and bearing texts shared by the results table, the report, the CSV and the ADIF record, so
// the same value reads the same everywhere.
import { num } from '../core/numbers.js';
import { cardinal } from '../geo/compass.js';

/**
 * A number with a fixed count of decimals (any unit). A value that is not a finite number reads as 0
 * rather than "NaN", and a negative value that rounds to zero loses its sign ("-0.0" → "0.0").
 */
export function fixed(value, decimals) {
  const text = num(value, 0).toFixed(decimals);
  return /^-0(\.0*)?$/.test(text) ? text.slice(1) : text;
}

/** A bearing in degrees with `decimals` decimals; a value that rounds up to 360 reads as 0. */
export function bearingFixed(degrees, decimals) {
  const text = fixed(degrees, decimals);
  return Number(text) >= 360 ? fixed(0, decimals) : text;
}

/** The displayed bearing of a band result with its compass point: "{deg}° {point}" (1 decimal). */
export function bearingWithPoint(result) {
  return `${bearingFixed(result.display_bearing_deg, 1)}° ${cardinal(num(result.display_bearing_deg, 0))}`;
}

/** The displayed bearing of a band result with compass point and reference: "{deg}° {point} {reference}". */
export function bearingText(result) {
  return `${bearingWithPoint(result)} ${result.bearing_reference}`;
}

/** The style-sheet class of a quality grade: its blanks written as "-" ("Very Good" → "Very-Good"). */
export function qualityClass(quality) {
  return String(quality ?? '').replace(/\s+/g, '-');
}
