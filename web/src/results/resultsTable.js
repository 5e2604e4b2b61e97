// The ranked results table of the Band Analysis tab: three filters, fifteen columns, the rows that share
// the top score highlighted, and the summary cells above it from the first row shown.
import { $, esc, fieldValue } from '../core/dom.js';
import { resultSort } from '../model/ordering.js';
import { state } from '../state/state.js';
import { bearingText, bearingWithPoint, fixed, qualityClass } from './format.js';

/** Number of columns of the results table. */
export const RESULT_COLUMN_COUNT = 15;
/** The single row of a table without matching results. */
export const NO_MATCH_TEXT = 'No results match the current selection.';
/** Shown in every summary cell when no result matches. */
export const EMPTY_CELL = '—';

/** The summary cells above the table: element id and label, in display order. */
export const SUMMARY_CELLS = [
  ['resultsTopScore', 'Top score'],
  ['resultsTopQuality', 'Quality'],
  ['resultsBestBand', 'Best band'],
  ['resultsBestPath', 'Best path'],
  ['resultsBestAntenna', 'Best antenna'],
  ['resultsBestGain', 'Gain'],
  ['resultsBearing', 'Bearing'],
  ['resultsDistance', 'Distance'],
];

/**
 * The results that pass every filter, sorted by resultSort. Filters are {band, path, antenna}; an empty
 * or missing filter lets every result through.
 */
export function filterResults(results, filters = {}) {
  const { band = '', path = '', antenna = '' } = filters;
  return (Array.isArray(results) ? results : [])
    .filter((r) => (!band || r.band === band) && (!path || r.path_type === path) && (!antenna || r.antenna === antenna))
    .sort(resultSort);
}

/** The 15 cell texts of one result at a rank (from 1): rank, band … best window. */
export function resultCells(result, rank) {
  return [
    String(rank),
    `${result.band} m`,
    String(result.antenna ?? ''),
    String(result.path_type ?? ''),
    fixed(result.score, 1),
    String(result.quality ?? ''),
    String(result.mechanism ?? ''),
    `${fixed(result.distance_miles, 0)} mi`,
    bearingText(result),
    `${fixed(result.required_elevation_deg, 1)}°`,
    String(result.estimated_hops ?? ''),
    `${fixed(result.estimated_gain_dbi, 1)} dBi`,
    `${fixed(result.power_at_antenna_w, 1)} W`,
    `${fixed(result.eirp_dbw, 1)} dBW`,
    String(result.best_window ?? ''),
  ];
}

/** Summary cell texts (keyed by element id) from the first result shown, or "—" in each without one. */
export function summaryTexts(first) {
  if (!first) return Object.fromEntries(SUMMARY_CELLS.map(([id]) => [id, EMPTY_CELL]));
  return {
    resultsTopScore: fixed(first.score, 1),
    resultsTopQuality: String(first.quality ?? ''),
    resultsBestBand: `${first.band} m`,
    resultsBestPath: `${first.mechanism} / ${first.path_type}`,
    resultsBestAntenna: String(first.antenna ?? ''),
    resultsBestGain: `${fixed(first.estimated_gain_dbi, 1)} dBi estimated/modelled gain`,
    resultsBearing: bearingWithPoint(first),
    resultsDistance: `${fixed(first.distance_miles, 0)} miles — ${first.bearing_reference}`,
  };
}

// Columns whose figures are right-aligned, by position.
const NUMERIC_COLUMNS = new Set([4, 7, 9, 10, 11, 12, 13]);

/** The table body's HTML for the results shown (already filtered and sorted). */
export function resultsBodyHtml(shown) {
  if (shown.length === 0) {
    return `<tr class="empty-row"><td colspan="${RESULT_COLUMN_COUNT}">${esc(NO_MATCH_TEXT)}</td></tr>`;
  }
  const top = shown[0].score;
  return shown
    .map((result, i) => {
      const cells = resultCells(result, i + 1).map((text, col) => {
        if (col === 5) return `<td><span class="quality ${esc(qualityClass(text))}">${esc(text)}</span></td>`;
        // The window text is long: the cell shows its first two lines, and the whole text on hover.
        if (col === 14) return `<td class="window-cell" title="${esc(text)}"><span>${esc(text)}</span></td>`;
        return `<td${NUMERIC_COLUMNS.has(col) ? ' class="num"' : ''}>${esc(text)}</td>`;
      });
      return `<tr${result.score === top ? ' class="top-result"' : ''}>${cells.join('')}</tr>`;
    })
    .join('');
}

/** The summary strip's HTML: one labelled cell per summary value. */
export function summaryHtml(texts) {
  return SUMMARY_CELLS.map(
    ([id, label]) => `<div class="summary-cell"><span class="summary-label">${esc(label)}</span><strong id="${id}">${esc(texts[id])}</strong></div>`,
  ).join('');
}

/** The three filters as the results tab's selectors hold them: {band, path, antenna}. */
export function currentFilters() {
  return {
    band: fieldValue('resultFilterBand'),
    path: fieldValue('resultFilterPath'),
    antenna: fieldValue('resultFilterAntenna'),
  };
}

/** Redraws the results table and its summary cells from state.results and the filters. */
export function renderResults() {
  const shown = filterResults(state.results, currentFilters());
  const body = $('resultsBody');
  if (body) body.innerHTML = resultsBodyHtml(shown);
  const summary = $('resultsSummary');
  if (summary) summary.innerHTML = summaryHtml(summaryTexts(shown[0]));
}
