// A results table longer than the screen draws the rows in view: every row the operator scrolls to shows
// what the whole table would show at that rank, filters and the top row work as before, a short table
// is drawn whole again, and the CSV export still holds every result.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFile } from 'node:fs/promises';
import { parse } from 'csv-parse/sync';
import { BAND_ORDER } from '../../src/core/bands.js';
import { computeAnalysis } from '../../src/model/index.js';
import { filterResults, resultCells } from '../../src/results/resultsTable.js';
import { startTestHost, launchBrowser, seedWorkspace, waitForStartup, savedWorkspace } from './helpers/browser.mjs';

const SOLAR = { f107: 150, kp: 2, ap: 7, source: 'Manual advanced-options input', forecast: false };
const INSTANT = '2025-06-21T15:00';
const ANTENNAS = Array.from({ length: 20 }, (_, i) => ({
  name: `Antenna ${i + 1}`, antenna_type: 'Dipole', bands: [...BAND_ORDER], height_agl_ft: 20 + 3 * i, power_w: 100,
}));

/** The drawn rows: [cells…] of every result row, spacer rows left out. */
const drawnRows = (page) =>
  page.$$eval('#resultsBody tr:not(.row-spacer)', (rows) => rows.map((r) => [...r.cells].map((c) => c.textContent)));

test('a long results table draws the rows in view and shows the right ones wherever it is scrolled', async () => {
  const server = await startTestHost();
  const browser = await launchBrowser();
  try {
    const page = await browser.newPage();
    await page.setViewportSize({ width: 1440, height: 900 });
    await seedWorkspace(page, {
      antennas: ANTENNAS,
      origin: { label: 'EM10', grid: 'EM10', latitude: 30.5, longitude: -97 },
      destination: { label: 'JN58', grid: 'JN58', latitude: 48.5, longitude: 11 },
      originInput: 'EM10', destinationInput: 'JN58', analysisTimeLocked: true, dateTime: INSTANT,
      settings: { path_mode: 'Compare both', solar_source: 'Manual', manual_f107: 150 },
    });
    await page.goto(server.url);
    await waitForStartup(page);
    await page.click('#calculateBtn');
    await page.waitForFunction(() => document.getElementById('statusText').textContent.startsWith('Calculated'));

    const saved = await savedWorkspace(page);
    const inputs = { origin: saved.origin, destination: saved.destination, antennas: saved.antennas, settings: saved.settings };
    const all = computeAnalysis(new Date(`${INSTANT}Z`), saved.settings.mode ?? 'SSB', { ...SOLAR, f107: 150 }, 'Compare both', inputs).results;
    const expected = filterResults(all, {}).map((r, i) => resultCells(r, i + 1));
    assert.ok(expected.length > 400, `${expected.length} results`);

    // At the top: the first rows, far fewer than the whole table, the first one highlighted.
    assert.equal(await page.getAttribute('#resultsTable', 'class'), 'data-table windowed');
    let rows = await drawnRows(page);
    assert.ok(rows.length < 80, `${rows.length} rows drawn`);
    assert.deepEqual(rows, expected.slice(0, rows.length));
    assert.equal(await page.$$eval('#resultsBody tr.top-result', (trs) => trs.length) >= 1, true);

    // Scrolled to the middle and to the bottom: the rows there, as the whole table has them.
    const frame = '.results-wrap';
    for (const where of ['middle', 'bottom']) {
      await page.$eval(frame, (el, w) => {
        el.scrollTop = w === 'middle' ? el.scrollHeight / 2 : el.scrollHeight;
      }, where);
      const last = where === 'bottom' ? String(expected.length) : null;
      await page.waitForFunction(({ last, frame }) => {
        const trs = [...document.querySelectorAll('#resultsBody tr:not(.row-spacer)')];
        const first = Number(trs[0]?.cells[0].textContent);
        const wrap = document.querySelector(frame);
        // The drawn rows cover what is in view (to the frame's border).
        const top = trs[0].getBoundingClientRect().top;
        const bottom = trs[trs.length - 1].getBoundingClientRect().bottom;
        const view = wrap.getBoundingClientRect();
        return first > 1 && top <= view.top + 40 && bottom >= view.bottom - 2 && (!last || trs[trs.length - 1].cells[0].textContent === last);
      }, { last, frame });
      rows = await drawnRows(page);
      const first = Number(rows[0][0]);
      assert.deepEqual(rows, expected.slice(first - 1, first - 1 + rows.length), where);
    }

    // A filter down to a few rows draws the table whole, without spacers.
    await page.selectOption('#resultFilterBand', '20');
    await page.selectOption('#resultFilterAntenna', 'Antenna 3');
    rows = await drawnRows(page);
    assert.equal(rows.length, 2);
    assert.equal(await page.$$eval('#resultsBody tr.row-spacer', (trs) => trs.length), 0);
    assert.equal(await page.getAttribute('#resultsTable', 'class'), 'data-table');
    await page.selectOption('#resultFilterBand', '');
    await page.selectOption('#resultFilterAntenna', '');

    // The export holds every result, not the rows drawn.
    const [file] = await Promise.all([page.waitForEvent('download'), page.click('#tab-results [data-action="export-csv"]')]);
    const csv = parse(await readFile(await file.path(), 'utf8'), { columns: true });
    assert.equal(csv.length, expected.length);
    assert.deepEqual(page.errors, []);
  } finally {
    await browser.close();
    await server.stop();
  }
});
