// Every tunable value of the model and of the integrations, as one table. The table drives the stored
// values (state.settings), the settings page, the promoted controls in the main tabs and the profiles.
// Pure data: the model and the Node tests import it without a page.
import { FIELD_RANGES } from '../core/fieldRanges.js';

/** The sections of the settings page, in display order. */
export const SETTING_SECTIONS = ['Route', 'Station', 'Conditions', 'Live Data', 'Integrations'];

/** Display states a setting can have; a missing entry counts as "Hidden". */
export const DISPLAY_STATES = ['Hidden', 'Summary', 'Editable'];

/** A setting's min and max from the shared table of typed-value ranges. */
function limits(key) {
  return { min: FIELD_RANGES[key].min, max: FIELD_RANGES[key].max };
}

function inSection(section, defs) {
  return defs.map((d) => ({ ...d, section }));
}

const ROUTE = inSection('Route', [
  {
    key: 'path_mode', label: 'Path selection', type: 'choice', def: 'Short path',
    choices: ['Short path', 'Long path', 'Compare both'],
    help: 'Calculate the conventional short path, the opposite long path, or both.',
  },
  {
    key: 'reliability_pct', label: 'Target reliability (%)', type: 'number', def: 70, ...limits('reliability_pct'), step: 1,
    help: 'Higher targets make the ranking more conservative.',
  },
  {
    key: 'bearing_reference', label: 'Bearing reference', type: 'choice', def: 'True',
    choices: ['True', 'Magnetic'],
    help: 'Display true bearing or a manually corrected magnetic bearing.',
  },
  {
    key: 'magnetic_declination_deg', label: 'Magnetic declination (° east +)', type: 'number', def: 0, step: 0.1,
    help: 'Manual local declination used when magnetic bearing is selected.',
  },
  {
    key: 'prediction_mode', label: 'Prediction posture', type: 'choice', def: 'Conservative',
    choices: ['Conservative', 'Typical', 'Optimistic'],
    help: 'Applies a cautious, typical, or optimistic link posture.',
  },
  {
    key: 'day_night_emphasis', label: 'Day/night emphasis', type: 'choice', def: 'Automatic',
    choices: ['Automatic', 'Day', 'Night', 'Gray line'],
    help: 'Bias the selected UTC time toward a day, night, or gray-line assessment.',
  },
  {
    key: 'seasonal_weight', label: 'Seasonal weighting', type: 'choice', def: 'Normal',
    choices: ['Reduced', 'Normal', 'Strong'],
    help: 'Controls how strongly seasonal tendencies affect the score.',
  },
  {
    key: 'nearby_location_autofill', label: 'Nearby DX named-location auto-fill', type: 'choice', def: 'Yes',
    choices: ['Yes', 'No'],
    help:
      'Within the selected radius, show city/state or province/country directly in the editable DX station field ' +
      'while retaining precise grid and coordinates internally.',
  },
  {
    key: 'nearby_location_radius_miles', label: 'Nearby DX auto-fill radius (miles)', type: 'number', def: 500,
    min: 1, max: 3000, step: 10,
    help: 'Maximum distance from Your QTH for automatic named-location display in the editable DX station field.',
  },
]);

const STATION = inSection('Station', [
  {
    key: 'dx_antenna_source', label: 'DX antenna gain source', type: 'choice', def: 'Manual entry',
    choices: ['Manual entry', 'Saved DX station setup', 'Unknown/default'],
    help: 'Use operator-entered values, a saved per-band DX antenna setup, or neutral unknown/default assumptions.',
  },
  {
    key: 'dx_antenna_type', label: 'Manual DX antenna description', type: 'text', def: 'Unknown',
    help: 'Editable description used when Manual entry is selected.',
  },
  {
    key: 'dx_antenna_gain_dbi', label: 'Manual DX antenna gain (dBi)', type: 'number', def: 0, step: 0.1,
    help: 'Editable receive-side gain used when Manual entry is selected. Editing it becomes a manual override.',
  },
  {
    key: 'dx_feedline_loss_db', label: 'Manual DX feedline loss (dB)', type: 'number', def: 0, min: 0, step: 0.1,
    help: 'Editable receive-side feedline and switching loss used when Manual entry is selected.',
  },
  {
    key: 'receiver_sensitivity_dbm', label: 'Receiver sensitivity (dBm)', type: 'number', def: -120, step: 1,
    help: 'Use a bandwidth/mode-appropriate measured value when known.',
  },
  {
    key: 'receiver_noise_floor_dbm', label: 'Receiver noise floor (dBm)', type: 'number', def: -115, step: 1,
    help: 'Estimated receive noise floor for documentation and a small comparative adjustment.',
  },
  {
    key: 'local_noise_penalty_db', label: 'Local noise penalty (dB)', type: 'number', def: 3, min: 0, step: 0.1,
    help: 'Estimated man-made and atmospheric noise disadvantage.',
  },
  {
    key: 'polarization_mismatch_db', label: 'Polarization mismatch (dB)', type: 'number', def: 0, min: 0, step: 0.1,
    help: 'Use zero for matched polarization; add an assumed or measured mismatch loss.',
  },
]);

const CONDITIONS = inSection('Conditions', [
  {
    key: 'ground_conductivity_ms_m', label: 'Ground conductivity (mS/m)', type: 'number', def: 5, min: 0.1, step: 0.1,
    help: 'Affects vertical and ground-wave comparisons.',
  },
  {
    key: 'dielectric_constant', label: 'Relative dielectric constant', type: 'number', def: 13, min: 1, step: 0.1,
    help: 'Small comparative influence for vertical and ground-wave paths.',
  },
  {
    key: 'horizon_obstruction_deg', label: 'Local horizon obstruction (°)', type: 'number', def: 0, min: 0, step: 0.1,
    help: 'Average obstruction angle in the path direction.',
  },
  {
    key: 'terrain_loss_db', label: 'Terrain/profile loss (dB)', type: 'number', def: 0, min: 0, step: 0.1,
    help: 'Manual path-direction terrain loss.',
  },
  {
    key: 'terrain_profile_file', label: 'Terrain profile CSV', type: 'file', def: '',
    help: 'Optional distance/elevation CSV. The profile can derive a conservative obstruction angle.',
  },
  {
    key: 'tree_loss_db', label: 'Trees/vegetation loss (dB)', type: 'number', def: 0, min: 0, step: 0.1,
    help: 'Path-direction vegetation estimate.',
  },
  {
    key: 'building_loss_db', label: 'Building/structure loss (dB)', type: 'number', def: 0, min: 0, step: 0.1,
    help: 'Path-direction structure obstruction estimate.',
  },
]);

const LIVE_DATA = inSection('Live Data', [
  {
    key: 'solar_source', label: 'Solar/geomagnetic source', type: 'choice', def: 'NOAA automatic',
    choices: ['NOAA automatic', 'Manual'],
    help: 'Use NOAA live/forecast data or manual values.',
  },
  {
    key: 'manual_f107', label: 'Manual F10.7 solar flux', type: 'number', def: 120, ...limits('manual_f107'), step: 1,
    help: 'Used only when the solar source is Manual.',
  },
  {
    key: 'manual_kp', label: 'Manual planetary Kp', type: 'number', def: 2, ...limits('manual_kp'), step: 0.1,
    help: 'Used only when the solar source is Manual.',
  },
  {
    key: 'manual_ap', label: 'Manual planetary Ap', type: 'number', def: 7, ...limits('manual_ap'), step: 1,
    help: 'Used only when the solar source is Manual.',
  },
  {
    key: 'beacon_evidence', label: 'Beacon evidence', type: 'choice', def: 'None',
    choices: ['None', 'Weak', 'Moderate', 'Strong'],
    help: 'Manual validation from heard beacons.',
  },
  {
    key: 'cluster_evidence', label: 'DX-cluster evidence', type: 'choice', def: 'None',
    choices: ['None', 'Weak', 'Moderate', 'Strong'],
    help: 'Manual validation from current cluster spots.',
  },
]);

const INTEGRATIONS = inSection('Integrations', [
  {
    key: 'external_input_priority', label: 'External input priority', type: 'choice', def: 'Ask before replacing',
    choices: ['Ask before replacing', 'Fill blanks only', 'Prefer logger data', 'Manual inputs only'],
    help: 'Controls whether WSJT-X, N1MM+, or generic UDP fields replace manually entered values.',
  },
  {
    key: 'follow_wsjtx', label: 'Follow WSJT-X / JTDX', type: 'choice', def: 'Ask',
    choices: ['Ask', 'Always follow', 'Never'],
    help: 'Ask shows a notice with Accept / Ignore before a new DX call, grid, band or mode replaces what is on screen.',
  },
  {
    key: 'follow_loggers', label: 'Follow loggers and other live sources', type: 'choice', def: 'Ask',
    choices: ['Ask', 'Always follow', 'Never'],
    help: 'Ask shows a notice with Accept / Ignore before a logger’s call, grid, band or mode replaces what is on screen.',
  },
  {
    key: 'logger_autofill_fields', label: 'Logger auto-fill fields', type: 'choice', def: 'Call, grid, band, mode',
    choices: ['Call, grid, band, mode', 'Call and grid only', 'Band and mode only', 'None'],
    help: 'Select which relevant route criteria can be populated from WSJT-X, N1MM+, or generic JSON.',
  },
  {
    key: 'auto_recalculate_external', label: 'Recalculate after external update', type: 'choice', def: 'No',
    choices: ['No', 'Ask', 'Yes'],
    help: 'Controls calculation behavior after a logger update.',
  },
  {
    key: 'spot_max_age_minutes', label: 'Maximum spot age (minutes)', type: 'number', def: 20,
    min: 1, max: 1440, step: 1,
    help: 'Sets the maximum age of spots shown in the DX Cluster Viewer.',
  },
  {
    key: 'evidence_radius_miles', label: 'Evidence path radius (miles)', type: 'number', def: 300,
    min: 10, max: 3000, step: 10,
    help: 'Maximum separation between a spotted grid and the selected DX endpoint when applying cluster evidence.',
  },
  {
    key: 'network_log_detail', label: 'Diagnostic logging detail', type: 'choice', def: 'Normal',
    choices: ['Minimal', 'Normal', 'Detailed'],
    help: 'Controls local integration-event detail. Passwords and tokens are never displayed in reports.',
  },
  {
    key: 'redact_external_calls', label: 'Redact callsigns in exported diagnostics', type: 'choice', def: 'Yes',
    choices: ['Yes', 'No'],
    help: 'Protects callsigns when exporting integration diagnostics.',
  },
]);

/**
 * Every setting in display order: key, label, section, type ("choice", "number", "text", "file"), def
 * (default), choices (for "choice"), min, max, step (input hints for "number"; the stored value is not
 * clamped) and help. Units are in the labels.
 */
export const ADVANCED_DEFS = Object.freeze(
  [...ROUTE, ...STATION, ...CONDITIONS, ...LIVE_DATA, ...INTEGRATIONS].map((d) => Object.freeze(d)),
);

/** Each setting key to its definition. */
export const DEF_BY_KEY = Object.freeze(Object.fromEntries(ADVANCED_DEFS.map((d) => [d.key, d])));

/** Every setting key, in display order. */
export const SETTING_KEYS = Object.freeze(ADVANCED_DEFS.map((d) => d.key));

/** A fresh settings object holding every setting's default (a new object on each call). */
export function defaultSettings() {
  return Object.fromEntries(ADVANCED_DEFS.map((d) => [d.key, d.def]));
}
