// How the model reads the operator's settings. The page keeps every setting in `state.settings`, filled
// with each definition's default before a saved workspace is loaded; the model receives that object as a
// plain argument. A key missing from it reads as the default of its definition in the settings table, so
// a caller may pass a partial object, or none at all, and the defaults have one home only.
import { num, clamp } from '../core/numbers.js';
import { DEF_BY_KEY } from '../settings/definitions.js';

// Numbers beyond this carry no meaning in a link budget (dB, watts, degrees, sfu). Holding every value
// the model reads inside it means a sum of several of them can never overflow to Infinity.
const MAGNITUDE_LIMIT = 1e9;

/** A number read from outside (settings, antenna fields, solar indices): `num` with `def`, held to ±1e9. */
export function modelNum(value, def = 0) {
  return clamp(num(value, def), -MAGNITUDE_LIMIT, MAGNITUDE_LIMIT);
}

/** The stored value of a setting, or its definition's default when the key is absent (any unit). */
export function settingValue(settings, key) {
  const value = settings && typeof settings === 'object' ? settings[key] : undefined;
  return value === undefined ? DEF_BY_KEY[key]?.def : value;
}

/**
 * A numeric setting: the stored value converted with `num`, where `readerDefault` stands in for a value
 * that does not convert (each reader documents its own; 0 unless given).
 */
export function settingNumber(settings, key, readerDefault = 0) {
  return modelNum(settingValue(settings, key), readerDefault);
}

/** A choice or text setting as text (empty when null). */
export function settingText(settings, key) {
  const value = settingValue(settings, key);
  return value === null || value === undefined ? '' : String(value);
}
