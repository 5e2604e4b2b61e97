// Workspace profiles: named sets of display choices for a kind of station. A profile decides which
// settings the main tabs show, read-only or editable; it never changes a setting's value.
import { ADVANCED_DEFS, DISPLAY_STATES, SETTING_KEYS, defaultSettings } from './definitions.js';

/** Profile selected in a fresh workspace (the initial view is its own matrix column, not this profile). */
export const DEFAULT_PROFILE_NAME = 'Basic HF';

/** The profile that makes every setting editable. */
const FULL_VIEW = 'Full Engineering View';

// One column per view: the initial view, then the built-in profiles in list order.
// E = "Editable", S = "Summary", - = "Hidden".
const MATRIX_COLUMNS = [
  'initial', 'Basic HF', 'Advanced HF', '6-Meter DX', 'Regional/NVIS', 'Mobile Station', 'Contest Station',
  'Portable/POTA',
];
const MATRIX = {
  path_mode: 'E E E E - E E E',
  reliability_pct: 'E E E E E E E E',
  bearing_reference: 'S - E E - - E -',
  magnetic_declination_deg: '- - - - - - - -',
  prediction_mode: 'E E E E E E E E',
  day_night_emphasis: '- - E - E - - -',
  seasonal_weight: '- - E - E - - -',
  nearby_location_autofill: 'E - - - - - - -',
  nearby_location_radius_miles: 'E - - - - - - -',
  dx_antenna_source: 'E E E E - E E -',
  dx_antenna_type: '- - - - - - - -',
  dx_antenna_gain_dbi: 'E S E E - S E -',
  dx_feedline_loss_db: 'S - E E - - E -',
  receiver_sensitivity_dbm: 'S - E E - S E -',
  receiver_noise_floor_dbm: '- - S - - - E -',
  local_noise_penalty_db: 'E E E E E E E E',
  polarization_mismatch_db: '- - - - - - - -',
  ground_conductivity_ms_m: 'S - E - E S - E',
  dielectric_constant: '- - S - E - - -',
  horizon_obstruction_deg: 'E - E E - S E E',
  terrain_loss_db: '- - E E - - E -',
  terrain_profile_file: '- - - - - - - -',
  tree_loss_db: '- - S - - S - E',
  building_loss_db: '- - S - - S - S',
  solar_source: 'E E E E E E E E',
  manual_f107: 'S S E E S - - -',
  manual_kp: 'S S E E E - - -',
  manual_ap: 'S - E - E - - -',
  beacon_evidence: '- - - E - - E -',
  cluster_evidence: '- - E E - - E -',
  external_input_priority: '- - - - - - - -',
  follow_wsjtx: '- - - - - - - -',
  follow_loggers: '- - - - - - - -',
  logger_autofill_fields: '- - - - - - - -',
  auto_recalculate_external: '- - - - - - - -',
  spot_max_age_minutes: '- - - - - - - -',
  evidence_radius_miles: '- - - - - - - -',
  network_log_detail: '- - - - - - - -',
  redact_external_calls: '- - - - - - - -',
};
const LETTER = { E: 'Editable', S: 'Summary', '-': 'Hidden' };

function column(index) {
  return Object.freeze(Object.fromEntries(SETTING_KEYS.map((key) => [key, LETTER[MATRIX[key].split(' ')[index]]])));
}

/** Display state of every setting in a fresh or reset workspace. */
export const DEFAULT_DISPLAY = column(0);

/** The eight built-in profiles by name, each a complete map of setting key to display state. */
export const PROFILES = Object.freeze({
  ...Object.fromEntries(MATRIX_COLUMNS.slice(1).map((name, i) => [name, column(i + 1)])),
  [FULL_VIEW]: Object.freeze(Object.fromEntries(ADVANCED_DEFS.map((d) => [d.key, 'Editable']))),
});

/** Built-in profile names in list order. */
export const PROFILE_NAMES = Object.freeze(Object.keys(PROFILES));

function isRecord(v) {
  return v !== null && typeof v === 'object' && !Array.isArray(v);
}

/** The display state stored for a key, with anything that is not a display state read as "Hidden". */
export function displayStateOf(displayStates, key) {
  const value = isRecord(displayStates) ? displayStates[key] : undefined;
  return DISPLAY_STATES.includes(value) ? value : 'Hidden';
}

/** Display states keeping only known keys with valid states (others dropped: a missing entry is "Hidden"). */
export function cleanDisplayStates(map) {
  if (!isRecord(map)) return {};
  return Object.fromEntries(
    Object.entries(map).filter(([key, value]) => SETTING_KEYS.includes(key) && DISPLAY_STATES.includes(value)),
  );
}

/** Names for the profile selectors: the built-ins, then custom names that are not also built-in names. */
export function profileNames(customProfiles) {
  const custom = isRecord(customProfiles) ? Object.keys(customProfiles) : [];
  return [...PROFILE_NAMES, ...custom.filter((name) => !Object.hasOwn(PROFILES, name))];
}

/**
 * The display states a profile name stands for, complete for every key, or null for an unknown name.
 * A built-in profile wins over a custom profile saved under the same name.
 */
export function profileDisplayStates(name, customProfiles) {
  const profile = Object.hasOwn(PROFILES, name)
    ? PROFILES[name]
    : isRecord(customProfiles) && Object.hasOwn(customProfiles, name) && isRecord(customProfiles[name])
      ? customProfiles[name]
      : null;
  if (!profile) return null;
  return Object.fromEntries(SETTING_KEYS.map((key) => [key, displayStateOf(profile, key)]));
}

/**
 * Applies a profile to a workspace: every display state becomes the profile's (or "Hidden") and the
 * profile name is stored. Setting values are left alone. Returns false (and changes nothing) for an
 * unknown name.
 */
export function applyProfile(st, name) {
  const states = profileDisplayStates(name, st.customProfiles);
  if (!states) return false;
  st.displayStates = states;
  st.profile = name;
  return true;
}

/**
 * Saves the workspace's display states as a custom profile under a trimmed name, which becomes the
 * current profile. Returns the name, or null when the name is empty (nothing is saved).
 */
export function saveCustomProfile(st, name) {
  const trimmed = String(name ?? '').trim();
  if (!trimmed) return null;
  if (!isRecord(st.customProfiles)) st.customProfiles = {};
  st.customProfiles[trimmed] = Object.fromEntries(SETTING_KEYS.map((key) => [key, displayStateOf(st.displayStates, key)]));
  st.profile = trimmed;
  return trimmed;
}

/**
 * Resets a workspace's model choices: every setting to its default, the display states to the initial
 * view, the analysis scope to all antennas and the profile to "Basic HF"; the results, seasonal outlook
 * and solar record are dropped. Antennas, DX antenna setups, custom profiles and locations are kept.
 */
export function resetModelWorkspace(st) {
  st.settings = defaultSettings();
  st.displayStates = { ...DEFAULT_DISPLAY };
  st.analysisAntenna = '';
  st.profile = DEFAULT_PROFILE_NAME;
  st.results = [];
  st.seasonal = {};
  st.solar = null;
}
