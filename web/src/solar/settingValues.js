// The settings the solar record and the map read, with the defaults the settings table gives them. A
// stored value is read the way every setting is read (`num`), so an emptied number field, stored as 0,
// stays 0, while a missing or unreadable value takes the default.
import { PATH_MODE_CHOICES } from '../core/constants.js';
import { num } from '../core/numbers.js';

/** Defaults of the settings read here (F10.7 in sfu; Kp and Ap as plain index values). */
export const SETTING_DEFAULTS = Object.freeze({
  path_mode: 'Short path',
  solar_source: 'NOAA automatic',
  manual_f107: 120,
  manual_kp: 2,
  manual_ap: 7,
});

/** A number setting from a settings map: the stored value as `num` reads it, else `def` (its default). */
export function settingNumber(settings, key, def = SETTING_DEFAULTS[key]) {
  const stored = settings && Object.hasOwn(settings, key) ? settings[key] : undefined;
  return num(stored, def);
}

/** A text setting from a settings map: the stored text, else its default. */
export function settingText(settings, key) {
  const stored = settings && Object.hasOwn(settings, key) ? settings[key] : undefined;
  return typeof stored === 'string' ? stored : SETTING_DEFAULTS[key];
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

/**
 * Puts the default of each setting read here into `settings` where it has none, so that a saved
 * workspace may restore these keys (only keys present in the settings map are taken back).
 */
export function seedSettingDefaults(settings) {
  for (const [key, value] of Object.entries(SETTING_DEFAULTS)) {
    if (!Object.hasOwn(settings, key)) settings[key] = value;
  }
  return settings;
}
