// The settings members of the workspace: their starting values, and the check of a restored copy.
import { state } from '../state/state.js';
import { SETTING_KEYS, defaultSettings } from './definitions.js';
import { DEFAULT_DISPLAY, displayStateOf } from './profiles.js';
import { restoredSettings } from './settingValues.js';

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
  if (typeof st.profile !== 'string' || st.profile.trim() === '') st.profile = 'Basic HF';
}
