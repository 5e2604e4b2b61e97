// Band lists and per-band values as operators type them: "80m, 40/20 meters", "20:6.0; 15:7",
// "20:25-55". One syntax for every band-specific field of the antenna and DX-setup editors.
import { BAND_ORDER } from '../core/bands.js';
import { FieldError, checkField, rangeMessage } from '../core/fieldRanges.js';
import { clamp } from '../core/numbers.js';
import { normalizeTakeoffEntry } from '../model/takeoffRange.js';

const BAND_SEPARATORS = /[\s,;/]+/;
const ENTRY_SEPARATORS = /[,;]/;

/**
 * A value as a finite number, or null: numbers as they are, text only when it is wholly a number
 * (blank text is not a number here, unlike the page's `num`).
 */
export function finiteValue(v) {
  if (typeof v === 'number') return Number.isFinite(v) ? v : null;
  if (typeof v === 'string' && v.trim() !== '') {
    const n = Number(v);
    return Number.isFinite(n) ? n : null;
  }
  return null;
}

/** The band texts found in a text, in the order they appear, each once ("meters", "meter", "m" ignored). */
function bandsAsFound(text) {
  const found = [];
  for (const token of String(text ?? '').split(BAND_SEPARATORS)) {
    const band = token.toLowerCase().replace(/meters/g, '').replace(/meter/g, '').replace(/m/g, '').trim();
    if (BAND_ORDER.includes(band) && !found.includes(band)) found.push(band);
  }
  return found;
}

/**
 * The bands named in a text (or a list of texts), once each, in band order: "160m, 80 m; 40/20meters"
 * gives 160, 80, 40, 20. Texts that name no supported band (2m, 70cm) give nothing.
 */
export function normalizeBands(text) {
  const source = Array.isArray(text) ? text.join(',') : text;
  const found = bandsAsFound(source);
  return BAND_ORDER.filter((band) => found.includes(band));
}

/** Splits a band-specific field into [band part, value part] entries; throws `missingColon` for an entry without ":". */
function entries(text, missingColon) {
  return String(text ?? '')
    .split(ENTRY_SEPARATORS)
    .map((entry) => entry.trim())
    .filter(Boolean)
    .map((entry) => {
      const at = entry.indexOf(':');
      if (at < 0) throw new Error(missingColon);
      return [entry.slice(0, at).trim(), entry.slice(at + 1).trim()];
    });
}

/**
 * Reads "band:value" entries (separated by "," or ";") into a map band → number. The band is the first
 * band named in the band part; a later entry for the same band wins. Throws an Error whose message is
 * shown to the operator when an entry has no ":", names no band, or its value is not a finite number
 * of at least `minimum`. `label` names the field in those messages.
 */
export function parseBandValueMap(text, rangeKey, label) {
  const map = {};
  for (const [bandPart, valuePart] of entries(text, `${label} must use band:value, for example 20:6.0.`)) {
    const band = bandsAsFound(bandPart)[0];
    if (!band) throw new Error(`Unsupported band in ${label}: ${bandPart}`);
    const checked = checkField(rangeKey, valuePart);
    if (!checked.ok) {
      const word = label.charAt(0).toUpperCase() + label.slice(1);
      throw new FieldError(rangeKey, rangeMessage(rangeKey, valuePart, `${word} for ${band} m`));
    }
    map[band] = checked.value;
  }
  return map;
}

/** Per-band feedline loss (dB, in the shared feedline-loss range) from its text field. */
export function parseBandLoss(text) {
  return parseBandValueMap(text, 'feedline_loss_db', 'feedline loss');
}

/** Per-band antenna gain (dBi, in the shared gain range) from its text field. */
export function parseBandGain(text) {
  return parseBandValueMap(text, 'gain_override_dbi', 'gain');
}

const NUMBER = String.raw`-?(?:\d+(?:\.\d*)?|\.\d+)`;
const RANGE = new RegExp(String.raw`^(${NUMBER})\s*(?:-|\.\.|to)\s*(${NUMBER})$`, 'i');

/** A take-off range from two angles (degrees): ordered, each clamped to 0…90; preferred their mean unless given. */
function takeoffRange(a, b, preferred = null) {
  const min = clamp(Math.min(a, b), 0, 90);
  const max = clamp(Math.max(a, b), 0, 90);
  return { min, max, preferred: preferred === null ? (min + max) / 2 : clamp(preferred, 0, 90) };
}

/**
 * Reads "band:min-max" entries (the two angles in degrees separated by "-", ".." or "to") into a map
 * band → {min, max, preferred}. Throws an Error with the operator's message on a malformed entry.
 */
export function parseBandTakeoff(text) {
  const map = {};
  for (const [bandPart, range] of entries(text, 'Band takeoff range must use band:min-max, for example 20:25-55.')) {
    const band = bandsAsFound(bandPart)[0];
    if (!band) throw new Error(`Unsupported band in takeoff range: ${bandPart}`);
    const m = RANGE.exec(range);
    if (!m) throw new Error(`Invalid takeoff range for ${band} m: ${range}`);
    map[band] = takeoffRange(Number(m[1]), Number(m[2]));
  }
  return map;
}

function mapOf(map) {
  return map !== null && typeof map === 'object' && !Array.isArray(map) ? map : {};
}

/** Writes a band → number map as "band:value" entries in band order, joined with ", " (unreadable values left out). */
export function formatBandValueMap(map) {
  const m = mapOf(map);
  return BAND_ORDER.filter((band) => finiteValue(m[band]) !== null)
    .map((band) => `${band}:${finiteValue(m[band])}`)
    .join(', ');
}

/** Writes a band → take-off map as "band:min-max" entries in band order (unreadable entries left out). */
export function formatBandTakeoffMap(map) {
  const m = mapOf(map);
  return BAND_ORDER.map((band) => [band, normalizeTakeoffEntry(m[band])])
    .filter(([, range]) => range)
    .map(([band, range]) => `${band}:${range.min}-${range.max}`)
    .join(', ');
}
