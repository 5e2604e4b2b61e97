// The station antenna record: its fields, the choices of its text fields, the values the editor starts
// from, and the rules that turn what the operator typed into a stored record. The model reads these
// records as they are stored here (see the field list on antennaFromForm).
import { FIELD_RANGES, FieldError, checkField, rangeMessage, requireField } from '../core/fieldRanges.js';
import { num } from '../core/numbers.js';
import {
  finiteValue,
  formatBandTakeoffMap,
  formatBandValueMap,
  normalizeBands,
  parseBandGain,
  parseBandLoss,
  parseBandTakeoff,
} from './bandValues.js';

/** Antenna types the model knows. */
export const ANTENNA_TYPES = Object.freeze([
  'Yagi Antenna', 'OCF Dipole', 'Flat Top Dipole', 'Inverted V', 'End Fed RW', 'End Fed HW', 'Vertical', 'Loop',
]);
/** Kinds of vertical, for the type "Vertical". */
export const VERTICAL_TYPES = Object.freeze([
  '1/4-wave ground mounted', '1/4-wave elevated', '3/8-wave', '1/2-wave', '5/8-wave', 'Loaded/mobile', 'Other',
]);
/** Loop shapes, for the type "Loop". */
export const LOOP_SHAPES = Object.freeze(['Delta', 'Square']);
/** Loop orientations, for the type "Loop". */
export const LOOP_ORIENTATIONS = Object.freeze(['Vertical', 'Horizontal']);
/** Antenna polarizations. */
export const POLARIZATIONS = Object.freeze(['Horizontal', 'Vertical', 'Circular', 'Mixed/unknown']);
/** Ground-system grades under the antenna. */
export const GROUND_SYSTEMS = Object.freeze(['Poor', 'Fair', 'Good', 'Excellent']);

/** Height (ft), power (W) and site elevation (ft) taken when the field is not a number. */
const HEIGHT_DEFAULT_FT = 20;
const POWER_DEFAULT_W = 100;
/** Lowest transmitter power kept (W): keeps the dBW figures finite. */
const POWER_MIN_W = 0.001;

/** The editor's field texts for a new antenna. */
export function newAntennaForm() {
  return {
    name: '',
    bands: '20',
    antenna_type: 'Yagi Antenna',
    elements: '3',
    vertical_type: VERTICAL_TYPES[0],
    loop_shape: 'Delta',
    loop_orientation: 'Vertical',
    polarization: 'Horizontal',
    ground_system: 'Fair',
    height_agl_ft: '20',
    site_elevation_asl_ft: '0',
    orientation_deg: '0',
    power_w: '100',
    feedline_loss_db: '0',
    gain_override_dbi: '',
    gain_by_band: '',
    loss_by_band: '',
    takeoff_by_band: '',
    notes: '',
  };
}

/** The editor's field texts for an existing antenna (per-band maps in their typed syntax). */
export function antennaForm(antenna) {
  const a = antenna ?? {};
  const text = (v) => (v === undefined || v === null ? '' : String(v));
  return {
    name: text(a.name),
    bands: (Array.isArray(a.bands) ? a.bands : []).join(', '),
    antenna_type: text(a.antenna_type),
    elements: text(a.elements),
    vertical_type: text(a.vertical_type),
    loop_shape: text(a.loop_shape),
    loop_orientation: text(a.loop_orientation),
    polarization: text(a.polarization),
    ground_system: text(a.ground_system),
    height_agl_ft: text(a.height_agl_ft),
    site_elevation_asl_ft: text(a.site_elevation_asl_ft),
    orientation_deg: text(a.orientation_deg),
    power_w: text(a.power_w),
    feedline_loss_db: text(a.feedline_loss_db),
    gain_override_dbi: text(a.gain_override_dbi),
    gain_by_band: formatBandValueMap(a.gain_override_by_band),
    loss_by_band: formatBandValueMap(a.feedline_loss_by_band),
    takeoff_by_band: formatBandTakeoffMap(a.takeoff_angle_by_band),
    notes: text(a.notes),
  };
}

/** An azimuth (degrees) taken modulo 360 into 0 ≤ x < 360. */
export function normalizeAzimuth(deg) {
  const a = deg % 360;
  return a < 0 ? a + 360 : a + 0; // + 0 turns −0 into 0
}

/**
 * The stored antenna record for the editor's field texts, or an Error thrown with the operator's
 * message ("Enter an antenna name.", "Enter at least one supported band.", or a band-field syntax
 * error). `edited` is the antenna being edited (its import metadata and pattern are kept); `pattern` is
 * a newly chosen pattern file {name, points}, which replaces the edited one.
 * Record fields: name, bands, antenna_type, elements, vertical_type, loop_shape, loop_orientation,
 * height_agl_ft (ft), site_elevation_asl_ft (ft), orientation_deg (° true), power_w (W),
 * feedline_loss_db, feedline_loss_by_band, gain_override_dbi (dBi or null), gain_override_by_band,
 * takeoff_angle_by_band ({min, max, preferred}°), pattern_name, pattern_data ([azimuth°, dB] pairs),
 * polarization, ground_system, notes, import_metadata.
 */
export function antennaFromForm(form, edited = null, pattern = null) {
  const name = String(form.name ?? '').trim();
  if (!name) throw new FieldError('name', 'Enter an antenna name.');
  const bands = normalizeBands(form.bands);
  if (bands.length === 0) throw new FieldError('bands', 'Enter at least one supported band.');
  const gainByBand = withField('gain_by_band', () => parseBandGain(form.gain_by_band));
  const lossByBand = withField('loss_by_band', () => parseBandLoss(form.loss_by_band));
  const takeoffByBand = withField('takeoff_by_band', () => parseBandTakeoff(form.takeoff_by_band));
  const gainText = String(form.gain_override_dbi ?? '').trim();
  // An emptied field keeps the page's rule (stored as 0, or the lowest power); anything typed must be a
  // number in the field's range — never replaced by a default or clamped into one.
  const typed = (key, blank) => (String(form[key] ?? '').trim() === '' ? blank : requireField(key, form[key]));
  const isYagi = String(form.antenna_type ?? '') === 'Yagi Antenna';
  return {
    name,
    bands,
    antenna_type: String(form.antenna_type ?? ''),
    // Only a Yagi uses its element count; other types keep whatever the field held, as before.
    elements: isYagi ? typed('elements', 0) : Math.max(0, Math.round(num(form.elements, 0))),
    vertical_type: String(form.vertical_type ?? ''),
    loop_shape: String(form.loop_shape ?? ''),
    loop_orientation: String(form.loop_orientation ?? ''),
    height_agl_ft: typed('height_agl_ft', 0),
    site_elevation_asl_ft: typed('site_elevation_asl_ft', 0),
    orientation_deg: normalizeAzimuth(typed('orientation_deg', 0)),
    power_w: typed('power_w', POWER_MIN_W),
    feedline_loss_db: typed('feedline_loss_db', 0),
    feedline_loss_by_band: lossByBand,
    // A blank field is no override at all (the gain is estimated from the type).
    gain_override_dbi: gainText === '' ? null : requireField('gain_override_dbi', gainText),
    gain_override_by_band: gainByBand,
    takeoff_angle_by_band: takeoffByBand,
    pattern_name: pattern ? String(pattern.name ?? '') : String(edited?.pattern_name ?? ''),
    pattern_data: pattern ? pattern.points : Array.isArray(edited?.pattern_data) ? edited.pattern_data : [],
    polarization: String(form.polarization ?? ''),
    ground_system: String(form.ground_system ?? ''),
    notes: String(form.notes ?? ''),
    import_metadata: edited?.import_metadata ?? null,
  };
}

function withField(field, parse) {
  try {
    return parse();
  } catch (err) {
    throw new FieldError(field, err.message);
  }
}

/** Record fields checked against the shared ranges (elements only for a Yagi). */
const RANGED_FIELDS = ['height_agl_ft', 'site_elevation_asl_ft', 'orientation_deg', 'power_w', 'feedline_loss_db', 'gain_override_dbi', 'elements'];

/**
 * The first value of an antenna record outside the shared ranges, as a FieldError, or null. Imported
 * files go through this, so a file cannot bring in what the editor refuses. A missing (or null)
 * optional value passes; the per-band gain and loss maps are checked band by band.
 */
export function antennaRangeProblem(record) {
  for (const key of RANGED_FIELDS) {
    // Only a Yagi uses its element count; 0 is an emptied field.
    if (key === 'elements' && (record.antenna_type !== 'Yagi Antenna' || record.elements === 0)) continue;
    const v = record[key];
    if (v === undefined || v === null) continue;
    const result = checkField(key, v);
    if (!result.ok) return new FieldError(key, result.message);
  }
  for (const [mapKey, rangeKey, word] of [
    ['gain_override_by_band', 'gain_override_dbi', 'Gain'],
    ['feedline_loss_by_band', 'feedline_loss_db', 'Feedline loss'],
  ]) {
    const map = isRecord(record[mapKey]) ? record[mapKey] : {};
    for (const [band, v] of Object.entries(map)) {
      if (!checkField(rangeKey, v).ok) return new FieldError(mapKey, rangeMessage(rangeKey, String(v), `${word} for ${band} m`));
    }
  }
  return null;
}

/** The shared range of a record field, for hints beside the editor's inputs. */
export function antennaFieldRange(key) {
  return FIELD_RANGES[key] ?? null;
}

function isRecord(v) {
  return v !== null && typeof v === 'object' && !Array.isArray(v);
}

function textOf(v, def = '') {
  return typeof v === 'string' ? v : typeof v === 'number' && Number.isFinite(v) ? String(v) : def;
}

/**
 * An antenna record from a saved workspace, or null when it is not an object. A sound record comes
 * back unchanged; a damaged one is repaired field by field (numbers that are not finite take the
 * editor's defaults, bands are re-read, maps and the pattern become empty when they are not maps and
 * lists), so one bad field never stops the page or turns a result into NaN.
 */
export function restoredAntenna(raw) {
  if (!isRecord(raw)) return null;
  const number = (v, def) => finiteValue(v) ?? def;
  return {
    ...raw,
    name: textOf(raw.name).trim() || 'Unnamed antenna',
    bands: normalizeBands(Array.isArray(raw.bands) || typeof raw.bands === 'string' ? raw.bands : ''),
    antenna_type: textOf(raw.antenna_type),
    elements: Math.max(0, Math.round(number(raw.elements, 0))),
    vertical_type: textOf(raw.vertical_type),
    loop_shape: textOf(raw.loop_shape),
    loop_orientation: textOf(raw.loop_orientation),
    height_agl_ft: Math.max(0, number(raw.height_agl_ft, HEIGHT_DEFAULT_FT)),
    site_elevation_asl_ft: number(raw.site_elevation_asl_ft, 0),
    orientation_deg: normalizeAzimuth(number(raw.orientation_deg, 0)),
    power_w: Math.max(POWER_MIN_W, number(raw.power_w, POWER_DEFAULT_W)),
    feedline_loss_db: Math.max(0, number(raw.feedline_loss_db, 0)),
    feedline_loss_by_band: isRecord(raw.feedline_loss_by_band) ? raw.feedline_loss_by_band : {},
    gain_override_dbi: finiteValue(raw.gain_override_dbi),
    gain_override_by_band: isRecord(raw.gain_override_by_band) ? raw.gain_override_by_band : {},
    takeoff_angle_by_band: isRecord(raw.takeoff_angle_by_band) ? raw.takeoff_angle_by_band : {},
    pattern_name: textOf(raw.pattern_name),
    pattern_data: Array.isArray(raw.pattern_data) ? raw.pattern_data : [],
    polarization: textOf(raw.polarization),
    ground_system: textOf(raw.ground_system),
    notes: textOf(raw.notes),
    import_metadata: isRecord(raw.import_metadata) ? raw.import_metadata : null,
  };
}
