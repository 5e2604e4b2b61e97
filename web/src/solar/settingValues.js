// The settings the solar record and the map read, with the defaults the settings table gives them. A
// stored value is read the way every setting is read (`num`), so an emptied number field, stored as 0,
// stays 0, while a missing or unreadable value takes the default.
import { PATH_MODE_CHOICES } from '../core/constants.js';
import { num } from '../core/numbers.js';
import { DEF_BY_KEY } from '../settings/definitions.js';

const defaultOf = (key) => DEF_BY_KEY[key]?.def;

/** A number setting from a settings map: the stored value as `num` reads it, else `def` (its default). */
export function settingNumber(settings, key, def = defaultOf(key)) {
  const stored = settings && Object.hasOwn(settings, key) ? settings[key] : undefined;
  return num(stored, def);
}

/** A text setting from a settings map: the stored text, else its default. */
export function settingText(settings, key) {
  const stored = settings && Object.hasOwn(settings, key) ? settings[key] : undefined;
  return typeof stored === 'string' ? stored : defaultOf(key);
}

/** True when the operator chose to enter solar and geomagnetic values by hand. */
export function isManualSolar(settings) {
  return settingText(settings, 'solar_source') === 'Manual';
}

/** The path selection: "Short path", "Long path" or "Compare both"; anything else is the short path. */
export function pathSelection(settings) {
  const value = settingText(settings, 'path_mode');
  return PATH_MODE_CHOICES.includes(value) ? value : 'Short path';
}
