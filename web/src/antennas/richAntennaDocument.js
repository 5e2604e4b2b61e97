// The rich antenna document: one antenna with modelled data per band (planner gain,
// feedline loss, take-off angle) and its geometry, ground, feed system and modelling notes. What the
// model uses becomes the antenna record; the rest is kept in its import metadata.
import { BAND_ORDER } from '../core/bands.js';
import { normalizeTakeoffEntry } from '../model/takeoffRange.js';
import { normalizeAzimuth } from './antennaRecord.js';
import { normalizeAntennaType, normalizeGround, normalizePolarization } from './antennaTypes.js';
import { finiteValue, normalizeBands } from './bandValues.js';
import { cleanImportedFileName, median, takeoffFromBounds, textValue } from './importFields.js';

/** Text in a document's `schema` that marks the rich antenna format. */
export const RICH_SCHEMA_NAME = 'ORVEX_Lumivar_Antenna_Specification';

const GAIN_KEYS = ['recommended_planner_gain_dbi', 'planner_gain_dbi', 'gain_override_dbi'];
const LOSS_KEYS = ['feedline_loss_db', 'lmr400_75ft_loss_db'];
const METADATA_KEYS = ['location', 'geometry', 'ground', 'feed_system', 'modeling', 'orientation', 'gain_summary'];

function isObject(v) {
  return v !== null && typeof v === 'object' && !Array.isArray(v);
}

/** True for an object with an `antenna` member or a `schema` text naming that format. */
export function isRichAntennaDocument(v) {
  return isObject(v) && ('antenna' in v || (typeof v.schema === 'string' && v.schema.includes(RICH_SCHEMA_NAME)));
}

/** The first of `keys` in a band object whose value is present, not blank and numeric; null when none is. */
export function richBandValue(bandObject, keys) {
  if (!isObject(bandObject)) return null;
  for (const key of keys) {
    const n = finiteValue(bandObject[key]);
    if (n !== null) return n;
  }
  return null;
}

function bandObjectFor(bands, band) {
  if (!isObject(bands)) return {};
  const found = bands[`${band}m`] ?? bands[band];
  return isObject(found) ? found : {};
}

function richBands(antenna) {
  if (Array.isArray(antenna.supported_bands)) {
    const listed = normalizeBands(antenna.supported_bands.map(textValue));
    if (listed.length) return listed;
  }
  return isObject(antenna.bands) ? normalizeBands(Object.keys(antenna.bands)) : [];
}

function bandTakeoff(obj) {
  return (
    normalizeTakeoffEntry(obj.estimated_primary_takeoff_angle_deg) ??
    takeoffFromBounds(richBandValue(obj, ['takeoff_angle_min_deg']), richBandValue(obj, ['takeoff_angle_max_deg']))
  );
}

function firstNumber(...values) {
  for (const v of values) {
    const n = finiteValue(v);
    if (n !== null) return n;
  }
  return null;
}

function notesOf(antenna) {
  const parts = [];
  if (Array.isArray(antenna.notes)) parts.push(...antenna.notes.map(textValue));
  else parts.push(textValue(antenna.notes));
  if (isObject(antenna.modeling)) parts.push(textValue(antenna.modeling.gain_policy));
  if (isObject(antenna.feed_system)) {
    const feed = antenna.feed_system.notes;
    parts.push(...(Array.isArray(feed) ? feed.map(textValue) : [textValue(feed)]));
  }
  return parts.filter(Boolean);
}

/**
 * The antenna record of a rich antenna document (the antenna object is its `antenna` member,
 * else the document itself). Per-band gains, losses and take-off ranges come from its `bands`; there is
 * no all-band gain override and no pattern. Throws with the operator's message when the document holds
 * no antenna object or no supported band.
 */
export function convertRichORVEXAntenna(doc, fileName = '') {
  const antenna = isObject(doc) && 'antenna' in doc ? doc.antenna : doc;
  if (!isObject(antenna)) throw new Error('ORVEX antenna specification does not contain an antenna object.');
  const bands = richBands(antenna);
  if (bands.length === 0) throw new Error('ORVEX antenna specification does not contain supported bands.');

  const gains = {};
  const losses = {};
  const takeoffs = {};
  const bandMetadata = {};
  const ordered = BAND_ORDER.filter((b) => bands.includes(b));
  for (const band of ordered) {
    const obj = bandObjectFor(antenna.bands, band);
    const gain = richBandValue(obj, GAIN_KEYS);
    const lossRaw = richBandValue(obj, LOSS_KEYS);
    const loss = lossRaw === null ? null : Math.max(0, lossRaw);
    const takeoff = bandTakeoff(obj);
    if (gain !== null) gains[band] = gain;
    if (loss !== null) losses[band] = loss;
    if (takeoff) takeoffs[band] = takeoff;
    bandMetadata[band] = { ...obj, imported_planner_gain_dbi: gain, imported_feedline_loss_db: loss, imported_takeoff_range_deg: takeoff };
  }

  const geometry = isObject(antenna.geometry) ? antenna.geometry : {};
  const apex = finiteValue(geometry.apex_height_agl_ft);
  const end = finiteValue(geometry.end_height_agl_ft);
  const type = normalizeAntennaType(textValue(antenna.type), fileName, apex !== null && end !== null);
  const height = firstNumber(geometry.apex_height_agl_ft, geometry.average_wire_height_agl_ft, antenna.height_agl_ft);
  const broadside = isObject(antenna.orientation) && Array.isArray(antenna.orientation.broadside_azimuths_deg_true)
    ? antenna.orientation.broadside_azimuths_deg_true[0]
    : null;
  const power = finiteValue(antenna.transmitter_power_w);
  const defaultLoss = finiteValue(antenna.default_feedline_loss_db);
  const notes = notesOf(antenna);
  if (power === null) notes.push('Imported source did not specify transmitter power; 100 W is used until edited.');
  const name = textValue(antenna.name) || cleanImportedFileName(fileName);
  const metadata = { schema: doc.schema ?? null, schema_version: doc.schema_version ?? null };
  for (const key of METADATA_KEYS) metadata[key] = antenna[key] ?? doc[key] ?? null;
  metadata.band_metadata = bandMetadata;

  return {
    name,
    bands: ordered,
    antenna_type: type,
    elements: Math.max(0, Math.round(finiteValue(antenna.elements) ?? 0)),
    vertical_type: textValue(antenna.vertical_type),
    loop_shape: textValue(antenna.loop_shape),
    loop_orientation: textValue(antenna.loop_orientation),
    height_agl_ft: Math.max(0, height ?? 20),
    site_elevation_asl_ft: finiteValue(antenna.site_elevation_asl_ft) ?? 0,
    orientation_deg: normalizeAzimuth(firstNumber(antenna.orientation_broadside_deg_true, broadside) ?? 0),
    power_w: power === null ? 100 : Math.max(0.001, power),
    feedline_loss_db: Math.max(0, defaultLoss ?? median(Object.values(losses))),
    feedline_loss_by_band: losses,
    gain_override_dbi: null,
    gain_override_by_band: gains,
    takeoff_angle_by_band: takeoffs,
    pattern_name: '',
    pattern_data: [],
    polarization: normalizePolarization(textValue(antenna.polarization), type),
    ground_system: normalizeGround(isObject(antenna.ground) ? textValue(antenna.ground.classification) : ''),
    notes: notes.join(' '),
    import_metadata: metadata,
  };
}
