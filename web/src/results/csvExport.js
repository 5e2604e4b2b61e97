// The results as CSV for a spreadsheet: every result of the latest calculation, whatever the table's
// filters show, with the model's own field names as headings.
import { distanceValue } from '../core/units.js';
import { bearingFixed, fixed } from './format.js';

/** File name of the results download. */
export const CSV_FILE_NAME = 'LUMIVAR_by_ORVEX_Results.csv';

/** The heading row's cells, in column order. */
export const CSV_COLUMNS = [
  'rank', 'band_m', 'antenna', 'path', 'score', 'quality', 'mechanism', 'distance_miles', 'bearing_deg',
  'bearing_reference', 'elevation_deg', 'hops', 'gain_dbi', 'pattern_db', 'height_db', 'power_at_antenna_w',
  'eirp_dbw', 'advanced_db', 'best_window', 'seasonal_note', 'solar_note', 'assumptions', 'muf_mhz', 'band_open',
];

/**
 * One CSV cell: the value's text (empty for null or undefined) as it is, or, when it holds a double
 * quote, a comma, a CR or an LF, in double quotes with each inner double quote doubled.
 */
export function csv(value) {
  const text = value === null || value === undefined ? '' : String(value);
  return /[",\r\n]/.test(text) ? `"${text.replace(/"/g, '""')}"` : text;
}

/** The heading row for a unit system: the distance column is "distance_km" in metric units. */
export function csvColumns(units = 'imperial') {
  return units === 'metric' ? CSV_COLUMNS.map((c) => (c === 'distance_miles' ? 'distance_km' : c)) : CSV_COLUMNS;
}

/** The data cells of one result at a rank (from 1), before quoting; the distance in `units`. */
export function csvRowValues(r, rank, units = 'imperial') {
  return [
    rank, r.band, r.antenna, r.path_type, fixed(r.score, 2), r.quality, r.mechanism, fixed(distanceValue(r.distance_miles, units), 2),
    bearingFixed(r.display_bearing_deg, 2), r.bearing_reference, fixed(r.required_elevation_deg, 2), r.estimated_hops,
    fixed(r.estimated_gain_dbi, 2), fixed(r.pattern_penalty_db, 2), fixed(r.height_penalty_db, 2),
    fixed(r.power_at_antenna_w, 3), fixed(r.eirp_dbw, 2), fixed(r.advanced_adjustment_db, 2), r.best_window,
    r.seasonal_note, r.solar_note, r.assumptions, Number.isFinite(r.muf_mhz) ? fixed(r.muf_mhz, 2) : '', typeof r.band_open === 'boolean' ? String(r.band_open) : '',
  ];
}

/**
 * The CSV text of a result list in its stored order: the heading row unquoted, then one row per
 * result; cells separated by ",", rows by CR LF, with no line break after the last row.
 */
export function buildResultsCSV(results, units = 'imperial') {
  const rows = (Array.isArray(results) ? results : []).map((r, i) => csvRowValues(r, i + 1, units).map(csv).join(','));
  return [csvColumns(units).join(','), ...rows].join('\r\n');
}
