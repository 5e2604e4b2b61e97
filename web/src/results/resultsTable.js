// The ranked results table of the Band Analysis tab: three filters, fifteen columns, the rows that share
// the top score highlighted, and the summary cells above it from the first row shown.
import { distanceText } from '../core/units.js';
import { shownUnits } from '../themes/unitChoice.js';
import { $, esc, fieldValue } from '../core/dom.js';
import { resultSort } from '../model/ordering.js';
import { state } from '../state/state.js';
import { bearingText, bearingWithPoint, fixed, qualityClass } from './format.js';
import { columnWidths, setColumnWidths } from './resultColumns.js';
import { isSpacerRow, setSpacerHeight, spacerRowHtml, visibleRows, wantsWindow } from './rowWindow.js';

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
    distanceText(result.distance_miles, shownUnits()),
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
    resultsDistance: `${distanceText(first.distance_miles, shownUnits(), 0, { long: true })} — ${first.bearing_reference}`,
  };
}

// Columns whose figures are right-aligned, by position.
const NUMERIC_COLUMNS = new Set([4, 7, 9, 10, 11, 12, 13]);

/** The quality cell's class: "quality" and the grade's style class. */
const qualitySpanClass = (text) => `quality ${qualityClass(text)}`;

/** One row's HTML: the result at a rank (from 1), highlighted when it shares the top score. */
function rowHtml(result, rank, top) {
  const cells = resultCells(result, rank).map((text, col) => {
    if (col === 5) return `<td><span class="${esc(qualitySpanClass(text))}">${esc(text)}</span></td>`;
    // The window text is long: the cell shows its first two lines, and the whole text on hover.
    if (col === 14) return `<td class="window-cell" title="${esc(text)}"><span>${esc(text)}</span></td>`;
    return `<td${NUMERIC_COLUMNS.has(col) ? ' class="num"' : ''}>${esc(text)}</td>`;
  });
  return `<tr${top ? ' class="top-result"' : ''}>${cells.join('')}</tr>`;
}

/** The table body's HTML for the results shown (already filtered and sorted). */
export function resultsBodyHtml(shown) {
  if (shown.length === 0) {
    return `<tr class="empty-row"><td colspan="${RESULT_COLUMN_COUNT}">${esc(NO_MATCH_TEXT)}</td></tr>`;
  }
  const top = shown[0].score;
  return shown.map((result, i) => rowHtml(result, i + 1, result.score === top)).join('');
}

/** Gives an element `text` as its only content, touching it only when that changes something. */
function setContent(el, text) {
  if (el.textContent !== text) el.textContent = text;
}

/** True when a row of the table body is a result row as rowHtml makes it. */
function isResultRow(tr) {
  return tr.cells.length === RESULT_COLUMN_COUNT && !tr.classList.contains('empty-row') &&
    tr.cells[5].firstElementChild !== null && tr.cells[14].firstElementChild !== null;
}

/** Writes a result into a result row, changing only what differs from what it shows. */
function patchRow(tr, result, rank, top) {
  if (top) {
    if (tr.getAttribute('class') !== 'top-result') tr.setAttribute('class', 'top-result');
  } else if (tr.hasAttribute('class')) {
    tr.removeAttribute('class');
  }
  resultCells(result, rank).forEach((text, col) => {
    const td = tr.cells[col];
    if (col === 5) {
      const span = td.firstElementChild;
      const cls = qualitySpanClass(text);
      if (span.className !== cls) span.className = cls;
      setContent(span, text);
    } else if (col === 14) {
      if (td.title !== text) td.title = text;
      setContent(td.firstElementChild, text);
    } else {
      setContent(td, text);
    }
  });
}

/**
 * Shows the results in the table body: the rows already there are reused and only their changed texts
 * are written, rows are added or removed to match, so a new calculation of the same route costs the
 * browser little layout work. The body ends up exactly as resultsBodyHtml would build it.
 */
export function showResultRows(body, shown) {
  const rows = body.rows;
  if (shown.length === 0 || rows.length === 0 || ![...rows].every(isResultRow)) {
    body.innerHTML = resultsBodyHtml(shown);
    return;
  }
  const top = shown[0].score;
  while (rows.length > shown.length) rows[rows.length - 1].remove();
  const kept = rows.length;
  if (kept < shown.length) {
    body.insertAdjacentHTML('beforeend', shown.slice(kept).map((r, i) => rowHtml(r, kept + i + 1, r.score === top)).join(''));
  }
  for (let i = 0; i < kept; i++) patchRow(rows[i], shown[i], i + 1, shown[i].score === top);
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

/** Writes the summary cells' texts into the strip, building it when its cells are not there. */
function showSummary(box, texts) {
  const cells = SUMMARY_CELLS.map(([id]) => box.querySelector(`#${id}`));
  if (cells.some((el) => !el)) {
    box.innerHTML = summaryHtml(texts);
    return;
  }
  cells.forEach((el, i) => setContent(el, texts[SUMMARY_CELLS[i][0]]));
}

/**
 * Shows rows first…end−1 of the results in the table body between two spacer rows that stand in for
 * the rest, reusing the rows already drawn. `rowHeight` is the height of one row in pixels.
 */
export function showResultWindow(body, shown, first, end, rowHeight) {
  const rows = body.rows;
  const framed = rows.length >= 2 && isSpacerRow(rows[0]) && isSpacerRow(rows[rows.length - 1]) &&
    [...rows].slice(1, -1).every(isResultRow);
  if (!framed) body.innerHTML = spacerRowHtml(RESULT_COLUMN_COUNT, 0) + spacerRowHtml(RESULT_COLUMN_COUNT, 0);
  const top = shown[0].score;
  const want = end - first;
  while (rows.length - 2 > want) rows[rows.length - 2].remove();
  const kept = rows.length - 2;
  if (kept < want) {
    const added = shown.slice(first + kept, end).map((r, i) => rowHtml(r, first + kept + i + 1, r.score === top));
    rows[rows.length - 1].insertAdjacentHTML('beforebegin', added.join(''));
  }
  for (let i = 0; i < kept; i++) patchRow(rows[i + 1], shown[first + i], first + i + 1, shown[first + i].score === top);
  setSpacerHeight(rows[0], first * rowHeight);
  setSpacerHeight(rows[rows.length - 1], (shown.length - end) * rowHeight);
}

// A long table draws only the rows in view (rowWindow.js). What it needs between redraws: the results
// shown, the scroll position of the table's frame (read when it scrolls, so a redraw never has to ask
// the browser for a fresh layout), and the height of one row, measured once rows have been drawn.
const view = { shown: [], scrollTop: 0, rowHeight: 46, rowHeightSet: false, measuring: false, frame: 0, wired: null };

function viewHeight() {
  return Math.max(1, globalThis.innerHeight || 900);
}

/** Draws the table body for view.shown: whole, or the window of rows in view. */
function drawBody(table, body) {
  const { shown, rowHeight } = view;
  if (shown.length === 0 || !wantsWindow(shown.length, viewHeight(), rowHeight)) {
    table.classList.remove('windowed');
    showResultRows(body, shown);
    return;
  }
  table.classList.add('windowed');
  const { first, end } = visibleRows(shown.length, view.scrollTop, viewHeight(), rowHeight);
  showResultWindow(body, shown, first, end, rowHeight);
  measureRowsLater(table, body);
}

/**
 * After the next frame's layout, the drawn rows' height; when it differs from the one assumed, every
 * row is given that height (so the spacers stand in exactly) and the window drawn again.
 */
function measureRowsLater(table, body) {
  if (view.measuring || typeof requestAnimationFrame !== 'function') return;
  view.measuring = true;
  requestAnimationFrame(() => {
    view.measuring = false;
    if (!table.classList.contains('windowed')) return;
    let tallest = 0;
    for (const tr of body.rows) if (!isSpacerRow(tr)) tallest = Math.max(tallest, tr.getBoundingClientRect().height);
    // A hidden tab lays nothing out; its rows are measured when it is drawn again. Once the rows have a
    // set height they only grow: new figures of another height must not re-lay every row each time.
    const height = Math.ceil(tallest);
    if (tallest <= 0 || height === view.rowHeight || (view.rowHeightSet && height < view.rowHeight)) return;
    view.rowHeight = height;
    view.rowHeightSet = true;
    table.style.setProperty('--result-row-height', `${view.rowHeight}px`);
    drawBody(table, body);
  });
}

/** Follows the scrolling of the table's frame: one redraw of the window per frame. */
function followScrolling(table, body) {
  const frame = table.closest('.table-wrap');
  if (!frame || view.wired === frame) return;
  view.wired = frame;
  frame.addEventListener('scroll', () => {
    view.scrollTop = frame.scrollTop;
    if (view.frame || !table.classList.contains('windowed')) return;
    view.frame = requestAnimationFrame(() => {
      view.frame = 0;
      drawBody(table, body);
    });
  }, { passive: true });
}

/** Redraws the results table and its summary cells from state.results and the filters. */
export function renderResults() {
  const shown = filterResults(state.results, currentFilters());
  const body = $('resultsBody');
  const table = $('resultsTable');
  if (body && table) {
    view.shown = shown;
    setColumnWidths(table, columnWidths(shown, resultCells));
    followScrolling(table, body);
    drawBody(table, body);
  } else if (body) {
    showResultRows(body, shown);
  }
  const summary = $('resultsSummary');
  if (summary) showSummary(summary, summaryTexts(shown[0]));
}
