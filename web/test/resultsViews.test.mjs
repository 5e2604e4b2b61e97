// What the result views show for a fixed result set: the filters and their order, the fifteen cells of
// a row, the summary cells, the highlighted top rows, the empty table, the season cards, the route's
// best result, the recent-analysis list and the calculation's status texts.
import { describe, test } from 'node:test';
import assert from 'node:assert/strict';
import {
  EMPTY_CELL, NO_MATCH_TEXT, RESULT_COLUMN_COUNT, filterResults, resultCells, resultsBodyHtml, summaryTexts,
} from '../src/results/resultsTable.js';
import { NO_SEASONAL_TEXT, seasonalCardsHtml, seasonalHeading } from '../src/results/seasonalCards.js';
import { routeBestValues } from '../src/results/outputs.js';
import { recordRecentAnalysis } from '../src/analysis/recentAnalyses.js';
import { calculatedStatus, calculatingStatus, failureAlert } from '../src/analysis/analysisInputs.js';
import { RESULTS, SEASONAL } from './fixtures/exports/analysis.mjs';
import { visibleRows, wantsWindow } from '../src/results/rowWindow.js';
import { columnWidths } from '../src/results/resultColumns.js';

// Compare-both results of two antennas, deliberately out of order.
const MIXED = [
  { ...RESULTS[2] },
  { ...RESULTS[1], antenna: 'Tri-band, 3 el', score: 30 },
  { ...RESULTS[0], path_type: 'Long path', score: 12 },
  { ...RESULTS[0] },
  { ...RESULTS[0], band: '15', score: 50 },
];
const key = (r) => `${r.band}/${r.path_type}/${r.antenna}/${r.score}`;

describe('results table', () => {
  test('filters combine and the rows come sorted', () => {
    const cases = [
      [{}, ['20/Short path/Tri-band, 3 el/71.6468', '15/Short path/Tri-band, 3 el/50', '20/Long path/Tri-band, 3 el/30', '6/Short path/6 m 5-element Yagi/23.55', '20/Long path/Tri-band, 3 el/12']],
      [{ band: '20' }, ['20/Short path/Tri-band, 3 el/71.6468', '20/Long path/Tri-band, 3 el/30', '20/Long path/Tri-band, 3 el/12']],
      [{ path: 'Long path' }, ['20/Long path/Tri-band, 3 el/30', '20/Long path/Tri-band, 3 el/12']],
      [{ antenna: '6 m 5-element Yagi' }, ['6/Short path/6 m 5-element Yagi/23.55']],
      [{ band: '20', path: 'Short path', antenna: 'Tri-band, 3 el' }, ['20/Short path/Tri-band, 3 el/71.6468']],
      [{ band: '6', path: 'Long path' }, []],
      [{ antenna: 'Gone' }, []],
    ];
    for (const [filters, expected] of cases) assert.deepEqual(filterResults(MIXED, filters).map(key), expected, JSON.stringify(filters));
    assert.equal(MIXED[0].band, '6', 'the stored list keeps its order');
    assert.deepEqual(filterResults(null), []);
  });

  test('the fifteen cells of a row', () => {
    assert.deepEqual(resultCells(RESULTS[0], 1), [
      '1', '20 m', 'Tri-band, 3 el', 'Short path', '71.6', 'Very Good', 'F2-layer skywave', '5406 mi', '40.1° NE True',
      '4.9°', '3', '6.5 dBi', '85.1 W', '23.1 dBW', RESULTS[0].best_window,
    ]);
    // A magnetic bearing of 359.996° reads as 0.0° N, not 360.0°.
    assert.deepEqual(resultCells(RESULTS[1], 2).slice(7, 10), ['19495 mi', '0.0° N Magnetic', '1.0°']);
    assert.equal(resultCells(RESULTS[0], 1).length, RESULT_COLUMN_COUNT);
  });

  test('summary cells come from the first row shown, and read "—" without one', () => {
    assert.deepEqual(summaryTexts(RESULTS[0]), {
      resultsTopScore: '71.6',
      resultsTopQuality: 'Very Good',
      resultsBestBand: '20 m',
      resultsBestPath: 'F2-layer skywave / Short path',
      resultsBestAntenna: 'Tri-band, 3 el',
      resultsBestGain: '6.5 dBi estimated/modelled gain',
      resultsBearing: '40.1° NE',
      resultsDistance: '5406 miles — True',
    });
    assert.ok(Object.values(summaryTexts(undefined)).every((t) => t === EMPTY_CELL));
    assert.equal(Object.keys(summaryTexts(undefined)).length, 8);
  });

  test('every row that shares the top score is highlighted; quality is styled by grade', () => {
    const tied = filterResults([{ ...RESULTS[0], antenna: 'B beam' }, { ...RESULTS[0], antenna: 'A beam' }, RESULTS[1]]);
    const rows = resultsBodyHtml(tied).split('</tr>').filter(Boolean);
    assert.deepEqual(rows.map((r) => r.startsWith('<tr class="top-result">')), [true, true, false]);
    assert.match(rows[0], /<span class="quality Very-Good">Very Good<\/span>/);
    assert.match(rows[0], /<td>A beam<\/td>/);
  });

  test('no match: one row across all fifteen columns', () => {
    assert.equal(resultsBodyHtml([]), `<tr class="empty-row"><td colspan="15">${NO_MATCH_TEXT}</td></tr>`);
  });

  test('names are escaped', () => {
    assert.match(resultsBodyHtml([{ ...RESULTS[0], antenna: '<b>"x"</b>' }]), /<td>&lt;b&gt;&quot;x&quot;&lt;\/b&gt;<\/td>/);
  });
});

describe('seasonal cards', () => {
  test('one card per season in calendar order, each row with band, antenna, mechanism and path, score and quality', () => {
    const html = seasonalCardsHtml(SEASONAL);
    assert.deepEqual([...html.matchAll(/<h3>(\w+)<\/h3>/g)].map((m) => m[1]), ['Winter', 'Spring', 'Summer', 'Autumn']);
    assert.match(html, /20 m<\/div>.*Tri-band, 3 el<\/div><div class="cell-sub">F2-layer skywave · Short path<\/div>.*<strong>67<\/strong>/s);
    assert.equal((html.match(/class="season-row"/g) ?? []).length, 9);
  });

  test('without an outlook: the note; the heading follows the path selection', () => {
    for (const empty of [{}, null, { Winter: [], Spring: 'damaged' }]) {
      assert.equal(seasonalCardsHtml(empty), `<p class="empty">${NO_SEASONAL_TEXT}</p>`);
    }
    assert.match(seasonalHeading('Compare both'), /^Path selection: Compare both\. Scores are for 18:00 UTC on the 15th of January, April, July and October; /);
    assert.match(seasonalHeading(''), /^Path selection: Short path\. /);
    // Each card says its moment, and a row its band's best window of that day.
    const html = seasonalCardsHtml({ Winter: [{ ...SEASONAL.Winter[0], best_window: '2025-01-15 13:00–17:00 UTC; 20 m opening' }] });
    assert.match(html, /<span class="hint season-moment">15 Jan 18:00 UTC<\/span>/);
    assert.match(html, /<div class="cell-sub season-window" title="Best window that day">13:00–17:00 UTC<\/div>/);
  });
});

describe('after a calculation', () => {
  test("route summary's best result", () => {
    assert.deepEqual(routeBestValues(RESULTS[0]), {
      band: '20 m', mechanism: 'F2-layer skywave', antenna: 'Tri-band, 3 el', score: 'Very Good — 72/100',
    });
    assert.equal(routeBestValues(undefined), null);
  });

  test('recent analyses: the best result whatever the quick band, one entry per call, grid and band, newest first, eight kept', () => {
    const st = {
      results: MIXED.slice().sort((a, b) => b.score - a.score),
      origin: { latitude: 1, longitude: 2 },
      destination: { latitude: 3, longitude: 4, grid: 'JN58' },
      dxCall: ' dl1abc ',
      ui: { quickBand: '15' },
      recentAnalyses: Array.from({ length: 8 }, (_, i) => ({ call: `K${i}`, grid: 'FN20', band: '20' })),
    };
    const entry = recordRecentAnalysis('CW', Date.UTC(2025, 0, 2, 3, 4, 5), st);
    const best = st.results[0];
    assert.deepEqual(entry, { time: '2025-01-02T03:04:05.000Z', call: 'DL1ABC', grid: 'JN58', band: '20', mode: 'CW', score: 72, quality: best.quality });
    assert.equal(st.recentAnalyses.length, 8);
    assert.equal(st.recentAnalyses[7].call, 'K6');
    // The same call, grid and band again replaces the entry.
    recordRecentAnalysis('SSB', Date.UTC(2025, 0, 3), st);
    assert.deepEqual(st.recentAnalyses.slice(0, 2).map((e) => [e.call, e.band, e.mode ?? '']), [['DL1ABC', '20', 'SSB'], ['K0', '20', '']]);
    st.ui.quickBand = '17';
    st.dxCall = '';
    assert.equal(recordRecentAnalysis('SSB', 0, st).band, '20');
    assert.equal(st.recentAnalyses[0].call, 'DX');
    assert.equal(recordRecentAnalysis('SSB', 0, { ...st, destination: null }), null);
    assert.equal(recordRecentAnalysis('SSB', 0, { ...st, results: [] }), null);
  });

  test('status and alert texts', () => {
    assert.equal(calculatingStatus(''), 'Resolving route and calculating every compatible antenna…');
    assert.equal(calculatingStatus('Tri-band, 3 el'), 'Resolving route and calculating Tri-band, 3 el…');
    assert.equal(calculatedStatus(22, ''), 'Calculated 22 antenna/band/path possibilities.');
    assert.equal(calculatedStatus(3, 'Tri-band, 3 el'), 'Calculated 3 antenna/band/path possibilities for Tri-band, 3 el.');
    assert.equal(failureAlert(new Error(' Location selection canceled. ')), 'Calculation could not be completed:\n\nLocation selection canceled.');
  });
});

test('results from a route that no longer resolves, or a different one, are marked as such', async () => {
  const { previousRouteNote } = await import('../src/analysis/routeStaleness.js');
  const home = { latitude: 30.5, longitude: -97, grid: 'EM10' };
  const dx = { latitude: 48.5, longitude: 11, grid: 'JN58' };
  const st = { results: [RESULTS[0]], origin: home, destination: dx, lastAnalysis: { origin: home, destination: dx } };
  assert.equal(previousRouteNote(st), '');
  assert.equal(previousRouteNote({ ...st, origin: null }), 'From the previous route (EM10 → JN58); calculate again for the new route.');
  assert.equal(previousRouteNote({ ...st, destination: { latitude: 51.5, longitude: 0 } }), 'From the previous route (EM10 → JN58); calculate again for the current route.');
  assert.equal(previousRouteNote({ ...st, origin: null, results: [] }), '', 'nothing to mark');
});

describe('long results table', () => {
  test('the rows drawn cover the view with a margin, start on an even row and stay inside the table', () => {
    // [count, scrollTop, view height, row height, overscan] → [first, end]
    const cases = [
      [2200, 0, 900, 45, 6, [0, 32]],
      [2200, 4500, 900, 45, 6, [94, 126]], // row 100 at the top: six rows above it, rounded down to even
      [2200, 4545, 900, 45, 6, [94, 126]], // row 101: the same window
      [2200, 2200 * 45 - 900, 900, 45, 6, [2174, 2200]], // the bottom: the end clamped to the last row
      [2200, 1e9, 900, 45, 6, [2168, 2200]], // scrolled past a table that just got shorter
      [10, 0, 900, 45, 6, [0, 10]],
      [0, 0, 900, 45, 6, [0, 0]],
      [100, NaN, 900, 0, 6, [0, 100]], // no height known yet: never a division by zero
    ];
    for (const [count, scrollTop, view, row, overscan, expected] of cases) {
      const { first, end } = visibleRows(count, scrollTop, view, row, overscan);
      assert.deepEqual([first, end], expected, `${count} rows at ${scrollTop}px`);
    }
    assert.equal(wantsWindow(20, 900, 45), false);
    assert.equal(wantsWindow(21, 900, 45), true);
  });

  test('column widths follow the longest text of each column and bound the wrapping ones', () => {
    const rows = [{ ...RESULTS[0] }, { ...RESULTS[1], antenna: 'A'.repeat(40) }];
    const widths = columnWidths(rows, resultCells);
    assert.equal(widths.length, RESULT_COLUMN_COUNT);
    assert.equal(widths[0], 'calc(2ch + 17px)'); // "#" and ranks 1–2: at least two characters wide
    assert.equal(widths[2], 'clamp(7em, calc(44ch + 17px), 13em)'); // 40 letters: held at 13 em
    // The same figures give the same widths; a longer one widens only its own column.
    assert.deepEqual(columnWidths(rows, resultCells), widths);
    const longer = columnWidths([...rows, { ...RESULTS[0], mechanism: 'M'.repeat(30) }], resultCells);
    assert.deepEqual(longer.filter((w, i) => w !== widths[i]).length, 1);
  });
});
