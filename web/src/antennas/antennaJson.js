// Antennas from JSON files: the application's own export (a list of antenna records), hand-written
// objects with friendlier field names, and lists of either. The rich antenna document is read
// by richAntennaDocument.js.
import { normalizeTakeoffEntry } from '../model/takeoffRange.js';
import { normalizeAzimuth } from './antennaRecord.js';
import { normalizeAntennaType, normalizeGround, normalizePolarization } from './antennaTypes.js';
import { finiteValue, normalizeBands } from './bandValues.js';
import { checkAntennaFileSize } from './antennaDefinitionCsv.js';
import { DEFAULT_IMPORT_NAME, cleanImportedFileName, median, textValue } from './importFields.js';
import { convertRichORVEXAntenna, isRichAntennaDocument } from './richAntennaDocument.js';

/** Most antennas taken from one file. */
export const MAX_IMPORT_ANTENNAS = 1000;

export function isObject(v) {
  return v !== null && typeof v === 'object' && !Array.isArray(v);
}

/** The first member of `obj` among `names` that is present and not null. */
function firstPresent(obj, ...names) {
  for (const name of names) if (obj[name] !== undefined && obj[name] !== null) return obj[name];
  return undefined;
}

/** A number from the first of `names` that holds one, else null. */
function numberOf(obj, ...names) {
  for (const name of names) {
    const n = finiteValue(obj[name]);
    if (n !== null) return n;
  }
  return null;
}

/**
 * A per-band map read from an imported object: keys that name a band (20, "20m") keep their value when
 * `read` turns it into something (numbers must be finite), in band order of first appearance.
 */
export function bandMap(map, read) {
  const out = {};
  if (!isObject(map)) return out;
  for (const [key, raw] of Object.entries(map)) {
    const band = normalizeBands(key)[0];
    if (!band) continue;
    const value = read(raw);
    if (value !== null) out[band] = value;
  }
  return out;
}

const gainValue = (v) => finiteValue(v);
const lossValue = (v) => {
  const n = finiteValue(v);
  return n === null ? null : Math.max(0, n);
};

/** Pattern points as stored: pairs of finite numbers, azimuths brought into 0…360; anything else dropped. */
function patternPoints(list) {
  if (!Array.isArray(list)) return [];
  return list
    .filter((p) => Array.isArray(p) && p.length >= 2 && finiteValue(p[0]) !== null && finiteValue(p[1]) !== null)
    .map((p) => [normalizeAzimuth(finiteValue(p[0])), finiteValue(p[1])]);
}

function notesText(notes) {
  if (Array.isArray(notes)) return notes.map(textValue).filter(Boolean).join(' ');
  return textValue(notes);
}

/**
 * An antenna record from a simple JSON object: the fields of the application's own record, with
 * `supported_bands`, `type`, `gain_by_band`, `takeoff_by_band`, `apex_height_agl_ft`,
 * `orientation_broadside_deg_true`, `transmitter_power_w` and `ground` also accepted. `defaultName`
 * names an antenna without a name of its own. Throws with the operator's message when the object is
 * not an antenna. The file name also hints at the type ("…_efhw_40m.json").
 */
export function normalizeImportedSimpleAntenna(obj, defaultName = '', fileName = defaultName) {
  if (!isObject(obj)) throw new Error('Antenna definition must be a JSON object.');
  const givenName = typeof obj.name === 'string' ? obj.name.trim() : '';
  const name = givenName || String(defaultName ?? '').trim() || DEFAULT_IMPORT_NAME;
  const bandSource = (v) => (Array.isArray(v) ? v.join(',') : textValue(v));
  let bands = normalizeBands(bandSource(obj.bands));
  if (bands.length === 0) bands = normalizeBands(bandSource(obj.supported_bands));
  if (bands.length === 0) throw new Error(`Antenna “${name}” does not contain a supported band.`);

  const apex = numberOf(obj, 'apex_height_agl_ft');
  const end = numberOf(obj, 'end_height_agl_ft');
  const typeText = textValue(firstPresent(obj, 'antenna_type', 'type'));
  const type = normalizeAntennaType(typeText, fileName, apex !== null && end !== null);
  const losses = bandMap(obj.feedline_loss_by_band, lossValue);
  const defaultLoss = numberOf(obj, 'feedline_loss_db');
  const power = numberOf(obj, 'power_w', 'transmitter_power_w');
  const gainOverride = numberOf(obj, 'gain_override_dbi');
  return {
    name,
    bands,
    antenna_type: type,
    elements: Math.max(0, Math.round(numberOf(obj, 'elements') ?? 0)),
    vertical_type: textValue(obj.vertical_type),
    loop_shape: textValue(obj.loop_shape),
    loop_orientation: textValue(obj.loop_orientation),
    height_agl_ft: Math.max(0, numberOf(obj, 'height_agl_ft', 'apex_height_agl_ft') ?? 20),
    site_elevation_asl_ft: numberOf(obj, 'site_elevation_asl_ft') ?? 0,
    orientation_deg: normalizeAzimuth(numberOf(obj, 'orientation_deg', 'orientation_broadside_deg_true') ?? 0),
    power_w: power === null ? 100 : Math.max(0.001, power),
    feedline_loss_db: Math.max(0, defaultLoss ?? median(Object.values(losses))),
    feedline_loss_by_band: losses,
    gain_override_dbi: gainOverride,
    gain_override_by_band: bandMap(firstPresent(obj, 'gain_override_by_band', 'gain_by_band'), gainValue),
    takeoff_angle_by_band: bandMap(firstPresent(obj, 'takeoff_angle_by_band', 'takeoff_by_band'), normalizeTakeoffEntry),
    pattern_name: textValue(obj.pattern_name),
    pattern_data: patternPoints(obj.pattern_data),
    polarization: normalizePolarization(textValue(obj.polarization), type),
    ground_system: normalizeGround(textValue(firstPresent(obj, 'ground_system', 'ground'))),
    notes: notesText(obj.notes),
    import_metadata: isObject(obj.import_metadata) ? obj.import_metadata : null,
  };
}

/**
 * Antenna records from any parsed JSON value: a list of antennas, an object with an `antennas` list,
 * one rich antenna document, or one simple antenna object. Items without a name of their own are
 * named after the file ("{name} {position}" when the file holds several). Throws with the operator's
 * message when anything in the file is not an antenna; then nothing is imported.
 */
export function normalizeImportedAntennaDocument(value, fileName = '') {
  let items;
  if (Array.isArray(value)) items = value;
  else if (isObject(value) && Array.isArray(value.antennas)) items = value.antennas;
  else if (isObject(value)) items = [value];
  else throw new Error('Expected an antenna object, an antenna array, or a ORVEX antenna specification.');
  if (items.length > MAX_IMPORT_ANTENNAS) {
    throw new Error(`The file holds ${items.length.toLocaleString('en-US')} antennas; at most ${MAX_IMPORT_ANTENNAS.toLocaleString('en-US')} are imported at once.`);
  }
  const base = cleanImportedFileName(fileName);
  return items.map((item, i) => {
    if (isRichAntennaDocument(item)) return convertRichORVEXAntenna(item, fileName);
    return normalizeImportedSimpleAntenna(item, items.length > 1 ? `${base} ${i + 1}` : base, fileName);
  });
}

/** Antenna records from the text of a JSON file; throws with the operator's message. */
export function parseAntennaJSON(text, fileName = '') {
  checkAntennaFileSize(text);
  let value;
  try {
    value = JSON.parse(String(text ?? '').replace(/^\uFEFF/, ''));
  } catch {
    throw new Error('The file is not valid JSON.');
  }
  return normalizeImportedAntennaDocument(value, fileName);
}
