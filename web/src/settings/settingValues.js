// Setting values: what a control stores, what a saved workspace may bring back, and how a value is
// shown. A stored value is never NaN or infinite, so nothing downstream has to guard against it.
import { clamp, num } from '../core/numbers.js';
import { ADVANCED_DEFS, DEF_BY_KEY } from './definitions.js';

/**
 * The value a control stores for what the operator entered. A number follows the page's number rule
 * (an emptied field gives 0; text that is not a finite number gives the setting's default); the
 * limits are hints and are not applied here. Other kinds store the text.
 */
export function settingValueFromInput(def, raw) {
  if (def.type === 'number') return num(raw, def.def);
  return String(raw ?? '');
}

/**
 * A value brought back from a saved workspace, made safe: a number setting keeps a finite number (or
 * numeric text) and otherwise takes its default; a choice keeps one of its choices, else the default;
 * text and file names keep text, else the default.
 */
export function restoredSettingValue(def, value) {
  switch (def.type) {
    case 'number':
      if (typeof value === 'number') return Number.isFinite(value) ? value : def.def;
      if (typeof value === 'string' && value.trim() !== '') return num(value, def.def);
      return def.def;
    case 'choice':
      return def.choices.includes(value) ? value : def.def;
    default:
      return typeof value === 'string' ? value : def.def;
  }
}

/** Every setting's value from a stored map (unknown keys dropped, missing or damaged ones at their default). */
export function restoredSettings(map) {
  const source = map !== null && typeof map === 'object' && !Array.isArray(map) ? map : {};
  return Object.fromEntries(
    ADVANCED_DEFS.map((d) => [d.key, Object.hasOwn(source, d.key) ? restoredSettingValue(d, source[d.key]) : d.def]),
  );
}

/**
 * A number setting as a reader that honours the setting's limits uses it: the stored value (its default
 * when not a finite number) clamped to the definition's min and max where they are given. Units are the
 * setting's own (see its label).
 */
export function settingNumber(settings, key) {
  const def = DEF_BY_KEY[key];
  if (!def) throw new Error(`Unknown setting: ${key}`);
  const value = num(settings?.[key], typeof def.def === 'number' ? def.def : 0);
  return clamp(value, def.min ?? -Infinity, def.max ?? Infinity);
}

/** The display text of a setting's value: a number as plain text, anything else its text or "Not set". */
export function formatSettingValue(def, value) {
  if (def.type === 'number') return String(num(value, def.def));
  const text = value == null ? '' : String(value);
  return text === '' ? 'Not set' : text;
}
