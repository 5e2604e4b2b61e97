// Number helpers shared by every part of the page. They follow the browser's own number conversion so
// that a field's text, a stored snapshot value and a computed value are all read the same way.

/** Limits v to the closed range lo…hi (same unit as v). */
export function clamp(v, lo, hi) {
  return Math.max(lo, Math.min(hi, v));
}

/**
 * Converts any value to a finite number as the browser's Number() does: blank text, null and false give 0,
 * true gives 1, text that is wholly a number (blanks around it allowed) gives that number; anything that
 * does not convert to a finite number (other text, undefined, Infinity, a Symbol) gives `def`.
 */
export function num(value, def = 0) {
  let n;
  try {
    n = Number(value);
  } catch {
    // Symbols and objects whose valueOf throws do not convert.
    return def;
  }
  return Number.isFinite(n) ? n : def;
}

/** Degrees to radians. */
export function deg2rad(deg) {
  return (deg * Math.PI) / 180;
}

/** Radians to degrees. */
export function rad2deg(rad) {
  return (rad * 180) / Math.PI;
}
