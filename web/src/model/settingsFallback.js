// How the model reads the operator's settings. The page keeps every setting in `state.settings`, filled
// with each definition's default before a saved workspace is loaded; the model receives that object as a
// plain argument. A key missing from it reads as the default below (the same value the settings table
// gives it), so a caller may pass a partial object, or none at all.
import { num, clamp } from '../core/numbers.js';

/**
 * The model's fall-back defaults for the settings it reads (the settings table's `def` values). They
 * apply only to a key that is absent; a present value is read as it stands.
 */
export const MODEL_SETTING_DEFAULTS = Object.freeze({
  path_mode: 'Short path',
  reliability_pct: 70,
  bearing_reference: 'True',
  magnetic_declination_deg: 0,
  prediction_mode: 'Conservative',
  day_night_emphasis: 'Automatic',
  seasonal_weight: 'Normal',
  dx_antenna_source: 'Manual entry',
  dx_antenna_type: 'Unknown',
  dx_antenna_gain_dbi: 0,
  dx_feedline_loss_db: 0,
  receiver_sensitivity_dbm: -120,
  receiver_noise_floor_dbm: -115,
  local_noise_penalty_db: 3,
  polarization_mismatch_db: 0,
  ground_conductivity_ms_m: 5,
  dielectric_constant: 13,
  horizon_obstruction_deg: 0,
  terrain_loss_db: 0,
  tree_loss_db: 0,
  building_loss_db: 0,
  beacon_evidence: 'None',
  cluster_evidence: 'None',
});

// Numbers beyond this carry no meaning in a link budget (dB, watts, degrees, sfu). Holding every value
// the model reads inside it means a sum of several of them can never overflow to Infinity.
const MAGNITUDE_LIMIT = 1e9;

/** A number read from outside (settings, antenna fields, solar indices): `num` with `def`, held to ±1e9. */
export function modelNum(value, def = 0) {
  return clamp(num(value, def), -MAGNITUDE_LIMIT, MAGNITUDE_LIMIT);
}

/** The stored value of a setting, or the model's default when the key is absent (any unit). */
export function settingValue(settings, key) {
  const value = settings && typeof settings === 'object' ? settings[key] : undefined;
  return value === undefined ? MODEL_SETTING_DEFAULTS[key] : value;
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
