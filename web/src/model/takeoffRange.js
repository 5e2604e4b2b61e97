// A per-band take-off range in any of the forms an antenna record may carry it: a [min, max] list, a
// single angle, or an object with min/max (or minimum/maximum, low/high, preferred).

/** A finite number from a number or numeric text; NaN for anything else (blank text and null included). */
function _finite(value) {
  if (typeof value === 'number') return Number.isFinite(value) ? value : NaN;
  if (typeof value === 'string' && value.trim() !== '') {
    const n = Number(value);
    return Number.isFinite(n) ? n : NaN;
  }
  return NaN;
}

function _firstFinite(obj, keys) {
  for (const key of keys) {
    const n = _finite(obj[key]);
    if (!Number.isNaN(n)) return n;
  }
  return NaN;
}

function _range(a, b, preferred) {
  const lo = Math.max(0, Math.min(90, Math.min(a, b)));
  const hi = Math.max(0, Math.min(90, Math.max(a, b)));
  const pref = Number.isNaN(preferred) ? (lo + hi) / 2 : Math.max(0, Math.min(90, preferred));
  return { min: lo, max: hi, preferred: pref };
}

/**
 * A take-off range {min, max, preferred} in degrees (each within 0…90, min ≤ max) from any stored form,
 * or null when the value holds no readable range.
 */
export function normalizeTakeoffEntry(value) {
  if (value === undefined || value === null) return null;
  if (Array.isArray(value)) {
    if (value.length < 2) return null;
    const a = _finite(value[0]);
    const b = _finite(value[1]);
    return Number.isNaN(a) || Number.isNaN(b) ? null : _range(a, b, NaN);
  }
  if (typeof value === 'object') {
    const lo = _firstFinite(value, ['min', 'minimum', 'low', 'preferred']);
    const hi = _firstFinite(value, ['max', 'maximum', 'high', 'preferred']);
    if (Number.isNaN(lo) || Number.isNaN(hi)) return null;
    return _range(lo, hi, _finite(value.preferred));
  }
  const single = _finite(value);
  return Number.isNaN(single) ? null : _range(single, single, single);
}
