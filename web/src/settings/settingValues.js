// Setting values: what a control stores, what a saved workspace may bring back (and the check of the
// settings members after a restore), and how a value is shown. A stored value is never NaN or
// infinite, so nothing downstream has to guard against it.
import { FIELD_RANGES, checkField } from '../core/fieldRanges.js';
import { clamp, num } from '../core/numbers.js';
import { state } from '../state/state.js';
import { ADVANCED_DEFS, DEF_BY_KEY, SETTING_KEYS, defaultSettings } from './definitions.js';
import { DEFAULT_DISPLAY, DEFAULT_PROFILE_NAME, displayStateOf } from './profiles.js';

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
 * The check of a typed setting value: {ok: true} or {ok: false, message}. Settings with a range in the
 * shared table refuse typed values outside it; an emptied field keeps the page's rule (stored as 0).
 */
export function checkSettingInput(def, raw) {
  if (def.type !== 'number' || !FIELD_RANGES[def.key] || String(raw ?? '').trim() === '') return { ok: true };
  const result = checkField(def.key, raw);
  return result.ok ? { ok: true } : { ok: false, message: result.message };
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
export function settingWithinLimits(settings, key) {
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

function isRecord(v) {
  return v !== null && typeof v === 'object' && !Array.isArray(v);
}

/**
 * Puts every setting's default and the initial display states into a workspace. Runs before the saved
 * copy is loaded: the restore takes back only the keys present here.
 */
export function fillSettingDefaults(st = state) {
  st.settings = defaultSettings();
  st.displayStates = { ...DEFAULT_DISPLAY };
}

/**
 * Repairs the settings members after a saved copy was restored: damaged values take their default
 * (never NaN, never a foreign choice), display states that are not one of the three read as "Hidden",
 * and custom profiles keep only maps of valid display states.
 */
export function checkRestoredSettings(st = state) {
  st.settings = restoredSettings(st.settings);
  st.displayStates = Object.fromEntries(SETTING_KEYS.map((key) => [key, displayStateOf(st.displayStates, key)]));
  const profiles = isRecord(st.customProfiles) ? st.customProfiles : {};
  st.customProfiles = Object.fromEntries(
    Object.entries(profiles)
      .filter(([name, profile]) => name.trim() !== '' && isRecord(profile))
      .map(([name, profile]) => [name, Object.fromEntries(SETTING_KEYS.map((key) => [key, displayStateOf(profile, key)]))]),
  );
  if (typeof st.profile !== 'string' || st.profile.trim() === '') st.profile = DEFAULT_PROFILE_NAME;
}
