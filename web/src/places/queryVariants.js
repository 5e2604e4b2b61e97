// The readings of one search text: which words name the place and which qualify it by division and
// country. "Silsbee TX", "Kansas City Missouri" and "Richmond British Columbia Canada" find their
// place without commas because every split of the words is tried.
import { normalizePlace } from './normalizePlace.js';

/** Shortest place text worth searching for (characters). */
const MIN_PLACE_LENGTH = 2;

/** The text split at commas, each part normalized, empty parts dropped. */
export function commaParts(text) {
  return String(text ?? '')
    .split(',')
    .map((part) => normalizePlace(part))
    .filter(Boolean);
}

/**
 * Query variants of a search text, each [place, qualifier1, qualifier2] in normalized form (absent
 * qualifiers are ''), in the order they are tried. One qualifier matches the division or the country;
 * two match the division and the country. Places shorter than 2 characters and repeats are left out.
 */
export function queryVariants(text) {
  const parts = commaParts(text);
  const whole = normalizePlace(text);
  const words = whole ? whole.split(' ') : [];
  const variants = [];
  const seen = new Set();
  const add = (place, q1 = '', q2 = '') => {
    if (place.length < MIN_PLACE_LENGTH) return;
    const key = `${place}|${q1}|${q2}`;
    if (seen.has(key)) return;
    seen.add(key);
    variants.push([place, q1, q2]);
  };

  if (parts.length >= 3) add(parts[0], parts[1], parts.slice(2).join(' '));
  else if (parts.length === 2) add(parts[0], parts[1]);
  else add(parts[0] ?? whole);

  // Without commas to say where the place ends, try every split. A lone trailing comma ("Silsbee TX,")
  // marks no boundary either, so it is read the same way.
  if (parts.length < 2 && words.length >= 2) {
    const n = words.length;
    const join = (from, to) => words.slice(from, to).join(' ');
    for (let i = 1; i < n; i += 1) add(join(0, i), join(i, n));
    for (let i = 1; i <= n - 2; i += 1) add(join(0, i), join(i, n - 1), words[n - 1]);
  }
  return variants;
}
