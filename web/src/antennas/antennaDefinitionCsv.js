// Antenna definitions from a CSV file with one row per antenna and band, as antenna modelling tools
// and spreadsheets write them. Rows are grouped into antennas by name; the first row of an antenna
// carries its physical description.
import { BAND_ORDER } from '../core/bands.js';
import { parseCSVRows } from '../model/csvRows.js';
import { normalizeAzimuth } from './antennaRecord.js';
import { normalizeAntennaType, normalizeGround, normalizePolarization } from './antennaTypes.js';
import { normalizeBands } from './bandValues.js';
import { cleanImportedFileName, csvNumber, csvText, headerIndex, median, takeoffFromBounds } from './importFields.js';

/** Largest antenna file read, in characters (about 5 MB): a definition file is a few kilobytes. */
export const MAX_ANTENNA_FILE_CHARS = 5 * 1024 * 1024;
/** Most data rows read from one definition CSV: 11 bands for each of several hundred antennas. */
export const MAX_DEFINITION_ROWS = 5000;

const GAIN_KEYS = ['planner_gain_dbi', 'recommended_planner_gain_dbi', 'gain_override_dbi', 'gain_dbi'];
const LOSS_KEYS = ['feedline_loss_db', 'feedline_loss_db_75ft_lmr400', 'lmr400_75ft_loss_db'];
const AZIMUTH_KEYS = ['orientation_deg', 'orientation_broadside_deg_true', 'broadside_azimuth_ne_deg_true', 'broadside_azimuth_deg_true'];

/** Throws when a file's text is larger than an antenna file can sensibly be. */
export function checkAntennaFileSize(text) {
  if (String(text ?? '').length > MAX_ANTENNA_FILE_CHARS) throw new Error('The file is larger than 5 MB; an antenna file is far smaller.');
}

function bandData(group, keys) {
  const gains = {};
  const losses = {};
  const takeoffs = {};
  const metadata = {};
  for (const { band, row } of group.rows) {
    const gain = csvNumber(row, keys, ...GAIN_KEYS);
    if (gain !== null) gains[band] = gain;
    const loss = csvNumber(row, keys, ...LOSS_KEYS);
    if (loss !== null) losses[band] = Math.max(0, loss);
    const takeoff = takeoffFromBounds(
      csvNumber(row, keys, 'takeoff_angle_min_deg', 'takeoff_min_deg'),
      csvNumber(row, keys, 'takeoff_angle_max_deg', 'takeoff_max_deg'),
    );
    if (takeoff) takeoffs[band] = takeoff;
    const cells = {};
    for (const [key, i] of keys) if (row[i]) cells[key] = row[i];
    metadata[band] = cells;
  }
  return { gains, losses, takeoffs, metadata };
}

function notesFor(bandCount, feedlineType, feedlineLength, ground, powerGiven) {
  let notes = `Imported Antenna Definition CSV with ${bandCount} supported band${bandCount === 1 ? '' : 's'}.`;
  if (feedlineType) notes += feedlineLength !== null ? ` Feedline: ${feedlineType}, ${feedlineLength} ft.` : ` Feedline: ${feedlineType}.`;
  if (ground) notes += ` Ground: ${ground}.`;
  if (!powerGiven) notes += ' Transmitter power was not present; 100 W is used until edited.';
  return notes;
}

function groupRecord(group, keys, fileName) {
  const first = group.rows[0].row;
  const { gains, losses, takeoffs, metadata } = bandData(group, keys);
  const bands = Object.keys(metadata);
  const height = csvNumber(first, keys, 'apex_height_agl_ft', 'height_agl_ft');
  const endHeight = csvNumber(first, keys, 'end_height_agl_ft');
  const apexAboveEnd = height !== null && endHeight !== null && height > endHeight;
  const power = csvNumber(first, keys, 'power_w', 'transmitter_power_w');
  const elements = csvNumber(first, keys, 'elements', 'yagi_elements');
  const groundText = csvText(first, keys, 'ground_system', 'ground_classification');
  const feedlineType = csvText(first, keys, 'feedline_type');
  const feedlineLength = csvNumber(first, keys, 'feedline_length_ft');
  const type = normalizeAntennaType(csvText(first, keys, 'antenna_type', 'type'), fileName, apexAboveEnd);
  return {
    name: group.name,
    bands: BAND_ORDER.filter((b) => bands.includes(b)),
    antenna_type: type,
    elements: Math.max(0, Math.round(elements ?? 0)),
    vertical_type: csvText(first, keys, 'vertical_type'),
    loop_shape: csvText(first, keys, 'loop_shape'),
    loop_orientation: csvText(first, keys, 'loop_orientation'),
    height_agl_ft: Math.max(0, height ?? 20),
    site_elevation_asl_ft: csvNumber(first, keys, 'site_elevation_asl_ft') ?? 0,
    orientation_deg: normalizeAzimuth(csvNumber(first, keys, ...AZIMUTH_KEYS) ?? 0),
    power_w: Math.max(0.001, power ?? 100),
    feedline_loss_db: Math.max(0, median(Object.values(losses))),
    feedline_loss_by_band: losses,
    gain_override_dbi: null,
    gain_override_by_band: gains,
    takeoff_angle_by_band: takeoffs,
    pattern_name: '',
    pattern_data: [],
    polarization: normalizePolarization(csvText(first, keys, 'polarization'), type),
    ground_system: normalizeGround(groundText),
    notes: notesFor(bands.length, feedlineType, feedlineLength, groundText, power !== null),
    import_metadata: {
      source: 'antenna-definition-csv',
      source_name: String(fileName ?? ''),
      band_metadata: metadata,
      end_height_agl_ft: endHeight,
      feedline_type: feedlineType,
      feedline_length_ft: feedlineLength,
    },
  };
}

/**
 * Antenna records from an antenna-definition CSV (a header row, then one row per antenna and band).
 * Rows without a supported band are skipped; rows without an antenna name belong to an antenna named
 * after the file. Throws an Error with the operator's message when the file cannot be used.
 */
export function parseAntennaDefinitionCSV(text, fileName = '') {
  checkAntennaFileSize(text);
  const rows = parseCSVRows(text);
  if (rows.length < 2) throw new Error('Antenna Definition CSV must contain a header row and at least one data row.');
  if (rows.length - 1 > MAX_DEFINITION_ROWS) {
    throw new Error(`The file has ${(rows.length - 1).toLocaleString('en-US')} data rows; an antenna definition file may hold at most ${MAX_DEFINITION_ROWS.toLocaleString('en-US')}.`);
  }
  const keys = headerIndex(rows[0]);
  if (!keys.has('band')) {
    throw new Error(
      'Antenna Definition CSV requires a “band” column. Pattern-only CSV files should be loaded inside Edit Antenna → Azimuth Pattern CSV.',
    );
  }
  const fallbackName = cleanImportedFileName(fileName);
  const groups = new Map();
  for (const row of rows.slice(1)) {
    const band = normalizeBands(row[keys.get('band')] ?? '')[0];
    if (!band) continue;
    const name = csvText(row, keys, 'antenna_name', 'name') || fallbackName;
    if (!groups.has(name)) groups.set(name, { name, rows: [] });
    groups.get(name).rows.push({ band, row });
  }
  if (groups.size === 0) {
    throw new Error('No supported antenna-band rows were found. The band column should contain values such as 80m, 40m, 20m, or 10m.');
  }
  return [...groups.values()].map((group) => groupRecord(group, keys, fileName));
}
