// Small readers shared by the antenna file imports: header keys, cells that count only when they hold a
// value, file names turned into antenna names, and the median of per-band losses.
import { normalizeTakeoffEntry } from '../model/takeoffRange.js';
import { finiteValue } from './bandValues.js';

/** Name an antenna gets when neither the file nor its name says anything. */
export const DEFAULT_IMPORT_NAME = 'Imported antenna';

/**
 * The key of a CSV header cell: trimmed, lower case, "°" written "deg", every run of characters other
 * than a–z and 0–9 turned into "_", "_" trimmed from both ends ("Takeoff Angle Min (°)" →
 * "takeoff_angle_min_deg").
 */
export function csvHeaderKey(text) {
  return String(text ?? '')
    .trim()
    .toLowerCase()
    .replace(/°/g, 'deg')
    .replace(/[^a-z0-9]+/g, '_')
    .replace(/^_+|_+$/g, '');
}

/** The header's column index by key (the first column of a repeated key wins). */
export function headerIndex(header) {
  const keys = new Map();
  header.forEach((cell, i) => {
    const key = csvHeaderKey(cell);
    if (key && !keys.has(key)) keys.set(key, i);
  });
  return keys;
}

/** The first of `names` whose cell in `row` converts to a finite number, or null. */
export function csvNumber(row, keys, ...names) {
  for (const name of names) {
    if (!keys.has(name)) continue;
    const n = finiteValue(row[keys.get(name)] ?? '');
    if (n !== null) return n;
  }
  return null;
}

/** The first of `names` whose cell in `row` is not blank, trimmed, or ''. */
export function csvText(row, keys, ...names) {
  for (const name of names) {
    if (!keys.has(name)) continue;
    const text = String(row[keys.get(name)] ?? '').trim();
    if (text) return text;
  }
  return '';
}

/** Median of the finite values of a list: 0 when there are none, the mean of the middle two for an even count. */
export function median(values) {
  const xs = (Array.isArray(values) ? values : []).filter((v) => typeof v === 'number' && Number.isFinite(v)).sort((a, b) => a - b);
  if (xs.length === 0) return 0;
  const mid = Math.floor(xs.length / 2);
  return xs.length % 2 ? xs[mid] : (xs[mid - 1] + xs[mid]) / 2;
}

/** An antenna name from a file name: the last extension removed, "_" as blanks, blanks collapsed; "Imported antenna" when empty. */
export function cleanImportedFileName(name) {
  const text = String(name ?? '')
    .trim()
    .replace(/\.[^./\\]*$/, '')
    .replace(/_/g, ' ')
    .replace(/\s+/g, ' ')
    .trim();
  return text || DEFAULT_IMPORT_NAME;
}

/** A take-off range from a lower and an upper angle (either may be null); one bound alone gives a range of one angle. */
export function takeoffFromBounds(min, max) {
  if (min === null && max === null) return null;
  return normalizeTakeoffEntry([min ?? max, max ?? min]);
}

/** A value as text when it is text or a finite number, else ''. */
export function textValue(v) {
  if (typeof v === 'string') return v.trim();
  return typeof v === 'number' && Number.isFinite(v) ? String(v) : '';
}
