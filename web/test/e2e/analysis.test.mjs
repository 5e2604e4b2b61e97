// A full analysis as an operator runs it, in a real browser against the real host: a home grid and a
// DX place (picked in the place choice), an antenna from the editor, Calculate; then the results
// table and its filters, the seasonal cards, the report, the map, and the three downloads read back
// with a real CSV parser and a real ADIF reader. The page's numbers are checked against the model run
// in Node on the very inputs the page saved, so the wiring is tested, not the model again.
import { describe, test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { readFile } from 'node:fs/promises';
import { parse } from 'csv-parse/sync';
import { AdifParser } from 'adif-parser-ts';
import { startTestHost, launchBrowser, openOnWorkspace, savedWorkspace } from './helpers/browser.mjs';
import { computeAnalysis } from '../../src/model/index.js';
import { buildResultsCSV } from '../../src/results/csvExport.js';
import { buildBestPathADIF } from '../../src/results/adifExport.js';
import { filterResults, resultCells, resultsBodyHtml, summaryHtml, summaryTexts } from '../../src/results/resultsTable.js';
import { seasonalCardsHtml } from '../../src/results/seasonalCards.js';

// What the stand-in for the host's solar endpoint answers (the test host has no NOAA access).
const SOLAR = { f107: 150, kp: 2, ap: 7, source: 'NOAA SWPC observed', timestamp: '2025-06-21T15:00:00Z', forecast: false };
const INSTANT = '2025-06-21T15:00';

/**
 * A fresh page with no saved workspace and the solar endpoint stood in for; alerts are recorded in
 * page.dialogs and accepted.
 */
async function openPage(browser, server) {
  const page = await browser.newPage();
  page.solarRequests = 0;
  await page.route('**/api/solar**', (route) => {
    page.solarRequests++;
    return route.fulfill({ status: 200, contentType: 'application/json', body: JSON.stringify(SOLAR) });
  });
  page.dialogs = [];
  page.on('dialog', async (d) => {
    page.dialogs.push(d.message());
    await d.accept();
  });
  await openOnWorkspace(page, server, null);
  return page;
}

const status = (page) => page.textContent('#statusText');
const tableRows = (page) => page.$$eval('#resultsBody tr', (rows) => rows.map((r) => [...r.cells].map((c) => c.textContent)));

async function calculate(page) {
  await page.evaluate(() => {
    document.getElementById('statusText').textContent = '';
  });
  await page.click('#calculateBtn');
  await page.waitForFunction(() => /^Calculat(ed|ion failed)|^Route resolved/.test(document.getElementById('statusText').textContent));
}

async function download(page, click) {
  const [file] = await Promise.all([page.waitForEvent('download'), click()]);
  return { name: file.suggestedFilename(), text: await readFile(await file.path(), 'utf8') };
}

async function menu(page, name, entry) {
  await page.click(`.menu[data-menu="${name}"] .menu-title`);
  await page.click(`.menu[data-menu="${name}"] .menu-list >> text="${entry}"`);
}

async function addAntenna(page, fields) {
  await page.click('#addAntennaBtn');
  for (const [id, value] of Object.entries(fields)) {
    if (id.endsWith('Select')) await page.selectOption(`#${id}`, value);
    else await page.fill(`#${id}`, value);
  }
  await page.click('#saveAntennaBtn');
  await page.waitForSelector('#antennaModalBackdrop:not(.show)', { state: 'attached' });
}

/** The route of both tests: home grid EM10, a DX text, the instant, CW, both paths, and one antenna. */
async function enterRoute(page, destination) {
  await page.click('.tabbar .tab[data-tab="route"]');
  await page.fill('#originInput', 'EM10');
  await page.fill('#destinationInput', destination);
  await page.fill('#dateTimeInput', INSTANT);
  await page.selectOption('#modeSelect', 'CW');
  await page.selectOption('#pathModeSelect', 'Compare both');
  await addAntenna(page, {
    antennaNameInput: 'Tri-band, 3 el', antennaBandsInput: '20m, 15m, 10m', antennaTypeSelect: 'Yagi Antenna',
    antennaElementsInput: '3', antennaHeightInput: '40', antennaOrientationInput: '45', antennaPowerInput: '100',
    antennaLossInput: '0.8', antennaBandLossInput: '20:0.7, 15:0.8, 10:0.9',
  });
}

describe('full analysis', () => {
  let server;
  let browser;

  before(async () => {
    server = await startTestHost();
    browser = await launchBrowser();
  });
  after(async () => {
    await browser?.close();
    await server?.stop();
  });

  test('an operator enters a route and an antenna, calculates, and takes the results away', async () => {
    const page = await openPage(browser, server);
    // Exports before any calculation say what to do first.
    await menu(page, 'file', 'Export Results (CSV)');
    await page.click('#quickResultsBtn');
    await page.click('#resultsAdifBtn');
    assert.deepEqual(page.dialogs.splice(0), ['Run a calculation first.', 'Run a calculation first.']);

    await enterRoute(page, 'Paris');

    // Calculate resolves both ends; "Paris" needs the operator's choice, made while the run waits.
    await page.click('#calculateBtn');
    await page.waitForSelector('#locationModalBackdrop.show');
    assert.equal(await page.isDisabled('#calculateBtn'), true, 'no second run while this one waits');
    await page.click('#locationModalBody tbody tr:first-child button');
    await page.waitForFunction(() => document.getElementById('statusText').textContent.startsWith('Calculated'));
    assert.equal(await status(page), 'Calculated 6 antenna/band/path possibilities.');
    assert.equal(await page.isEnabled('#calculateBtn'), true);
    assert.equal(await page.getAttribute('#tab-results', 'hidden'), null, 'the results tab is shown');
    assert.equal(page.solarRequests, 1, 'the solar record is fetched afresh');

    // The page ran the model on what it saved: the same run in Node gives the same table.
    const saved = await savedWorkspace(page);
    assert.equal(saved.destination.label, 'Paris, Île-de-France, France');
    const inputs = { origin: saved.origin, destination: saved.destination, antennas: saved.antennas, settings: saved.settings };
    const expected = computeAnalysis(new Date(`${INSTANT}Z`), 'CW', SOLAR, 'Compare both', inputs).results;
    const rows = await tableRows(page);
    assert.deepEqual(rows, expected.map((r, i) => resultCells(r, i + 1)));
    assert.equal(await page.textContent('#resultsTopScore'), rows[0][4]);
    assert.equal(await page.$$eval('#resultsBody tr.top-result', (trs) => trs.length), 1);
    assert.equal(await page.textContent('#routeBestBand'), `${expected[0].band} m`);
    assert.deepEqual(saved.recentAnalyses.map((e) => [e.call, e.grid, e.band, e.mode]), [['DX', saved.destination.grid, '20', 'CW']]);

    // The path filter separates the two paths; a combination without results empties the table.
    await page.selectOption('#resultFilterPath', 'Long path');
    assert.deepEqual((await tableRows(page)).map((r) => r[3]), ['Long path', 'Long path', 'Long path']);
    await page.selectOption('#resultFilterBand', '40');
    assert.deepEqual(await tableRows(page), [['No results match the current selection.']]);
    assert.equal(await page.textContent('#resultsBestBand'), '—');
    await page.selectOption('#resultFilterPath', '');
    await page.selectOption('#resultFilterBand', '');

    // Seasonal cards: four seasons, each band's best on both paths.
    await page.click('.tabbar .tab[data-tab="seasonal"]');
    assert.match(await page.textContent('#seasonalPathNote'), /^Path selection: Compare both\. Scores are for 18:00 UTC/);
    assert.deepEqual(await page.$$eval('#seasonalGrid .season-card', (cards) => cards.map((c) => [c.querySelector('h3').textContent, c.querySelectorAll('.season-row').length])), [
      ['Winter', 6], ['Spring', 6], ['Summer', 6], ['Autumn', 6],
    ]);

    // The report discloses the run; its download is the text box's content.
    await menu(page, 'options', 'Reports…');
    const report = await page.textContent('#reportText');
    assert.match(report, /^Analysis UTC: 2025-06-21T15:00:00\.000Z$/m);
    assert.match(report, /^Mode: CW$/m);
    assert.match(report, /^Solar: F10\.7 150 sfu, Kp 2\.0, Ap 7 — NOAA SWPC observed$/m);
    assert.match(report, /^- Tri-band, 3 el: 20\/15\/10 m; Yagi Antenna, 3 elements; 40\.0 ft AGL;/m);
    assert.match(await page.textContent('#reportSummary'), new RegExp(`^${expected[0].band} m using Tri-band, 3 el: `));
    const txt = await download(page, () => menu(page, 'file', 'Export Report (TXT)'));
    assert.equal(txt.name, 'LUMIVAR_by_ORVEX_Report.txt');
    assert.equal(txt.text, await page.textContent('#reportText'));

    // CSV and ADIF: exactly the files the builders make from the same results, and readable as such.
    const csvFile = await download(page, () => page.click('#tab-reports [data-action="export-csv"]'));
    assert.equal(csvFile.name, 'LUMIVAR_by_ORVEX_Results.csv');
    assert.equal(csvFile.text, buildResultsCSV(expected));
    const parsed = parse(csvFile.text, { columns: true, record_delimiter: '\r\n' });
    assert.deepEqual(parsed.map((r) => [r.rank, r.antenna, r.path]).slice(0, 1), [['1', 'Tri-band, 3 el', expected[0].path_type]]);
    assert.equal(parsed.length, 6);

    const adif = await download(page, () => page.click('#reportAdifBtn'));
    assert.equal(adif.name, 'ORVEX_DX_Path_Plan.adi');
    assert.equal(adif.text, buildBestPathADIF({ results: expected, origin: saved.origin, destination: saved.destination, mode: 'CW' }));
    const record = AdifParser.parseAdi(adif.text).records[0];
    assert.equal(record.app_orvex_antenna, 'Tri-band, 3 el');
    assert.equal(record.mode, 'CW');
    assert.equal(record.gridsquare, saved.destination.grid);
    assert.equal(await status(page), 'Best-path ADIF planning record exported.');

    // The overview's map shows the path and the terminator at the analysis time.
    await page.click('.tabbar .tab[data-tab="overview"]');
    await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
    const colours = await page.$eval('#overviewMapCanvas', (canvas) => {
      const { data } = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height);
      let terminator = 0;
      let path = 0;
      for (let i = 0; i < data.length; i += 4) {
        const [r, g, b] = [data[i], data[i + 1], data[i + 2]];
        if (r > 180 && g > 130 && b < 120) terminator++;
        if (r < 120 && g > 170 && b > 150) path++;
      }
      return { terminator, path };
    });
    assert.ok(colours.terminator > 200, `terminator pixels: ${colours.terminator}`);
    assert.ok(colours.path > 200, `path pixels: ${colours.path}`);
    assert.deepEqual(page.errors, []);
    await page.close();
  });

  test('reused rows and panes drawn when their tab opens show what a fresh drawing of the same results shows', async () => {
    const page = await openPage(browser, server);
    await enterRoute(page, 'JN58');
    // The page's markup beside a fresh drawing of the model's results for what the page saved, both
    // read back through the browser's own parser.
    const expected = async (instant, selection) => {
      const saved = await savedWorkspace(page);
      const inputs = { origin: saved.origin, destination: saved.destination, antennas: saved.antennas, settings: saved.settings };
      return computeAnalysis(new Date(`${instant}Z`), 'CW', SOLAR, selection, inputs);
    };
    const same = (pairs) =>
      page.evaluate((list) => list.map(([id, tag, html]) => {
        const fresh = document.createElement(tag);
        fresh.innerHTML = html;
        return [id, document.getElementById(id).innerHTML === fresh.innerHTML];
      }), pairs);
    const checkTable = async (run, filters = {}) => {
      const shown = filterResults(run.results, filters);
      assert.deepEqual(await same([['resultsBody', 'tbody', resultsBodyHtml(shown)], ['resultsSummary', 'div', summaryHtml(summaryTexts(shown[0]))]]),
        [['resultsBody', true], ['resultsSummary', true]], JSON.stringify(filters));
    };
    const recalculate = async (instant, selection) => {
      await page.click('.tabbar .tab[data-tab="route"]');
      await page.fill('#dateTimeInput', instant);
      await page.selectOption('#pathModeSelect', selection);
      await calculate(page);
      return expected(instant, selection);
    };
    const reportShown = async () => {
      await menu(page, 'options', 'Reports…');
      const shown = await page.textContent('#reportText');
      const fresh = (await download(page, () => menu(page, 'file', 'Export Report (TXT)'))).text;
      const undated = (text) => text.replace(/^Generated: .*$/m, '');
      assert.equal(undated(shown), undated(fresh));
      return shown;
    };

    // First results, then fewer rows (one path), then more rows with other figures at another hour.
    let run = await recalculate(INSTANT, 'Compare both');
    await checkTable(run);
    await page.click('.tabbar .tab[data-tab="seasonal"]');
    assert.deepEqual(await same([['seasonalGrid', 'div', seasonalCardsHtml(run.seasonal)]]), [['seasonalGrid', true]]);
    assert.match(await reportShown(), /^Analysis UTC: 2025-06-21T15:00:00\.000Z$/m);

    run = await recalculate(INSTANT, 'Short path');
    assert.equal(run.results.length, 3);
    await checkTable(run);
    run = await recalculate('2025-12-21T03:00', 'Compare both');
    await checkTable(run);
    await page.selectOption('#resultFilterBand', '20');
    await checkTable(run, { band: '20' });
    await page.selectOption('#resultFilterBand', '');

    // The Forecast and the report waited for their tab; they show the last run, not the first.
    await page.click('.tabbar .tab[data-tab="seasonal"]');
    assert.deepEqual(await same([['seasonalGrid', 'div', seasonalCardsHtml(run.seasonal)]]), [['seasonalGrid', true]]);
    assert.match(await reportShown(), /^Analysis UTC: 2025-12-21T03:00:00\.000Z$/m);
    assert.deepEqual(page.errors, []);
    await page.close();
  });

  test('a failed run keeps the results; a new scope drops them; no antenna in reach is said plainly', async () => {
    const page = await openPage(browser, server);
    await enterRoute(page, 'JN58');
    await calculate(page);
    assert.equal(await status(page), 'Calculated 6 antenna/band/path possibilities.');

    await page.click('.tabbar .tab[data-tab="route"]');
    await page.fill('#destinationInput', 'Qqqzzx Nowhere');
    await calculate(page);
    assert.equal(await status(page), 'Calculation failed.');
    assert.deepEqual(page.dialogs.splice(0), ['Calculation could not be completed:\n\nThe DX station is not resolved yet: enter its grid, coordinates or place name.']);
    assert.equal(await page.isEnabled('#calculateBtn'), true);
    assert.equal((await tableRows(page)).length, 6, 'the previous results stay');

    await page.fill('#destinationInput', 'JN58');
    await page.selectOption('#analysisAntennaSelect', 'Tri-band, 3 el');
    assert.deepEqual(await tableRows(page), [['No results match the current selection.']]);
    assert.equal(await page.textContent('#reportSummary'), 'No calculation has been run.');
    assert.match(await page.textContent('#seasonalGrid'), /Run a calculation to build the seasonal forecast\./);
    await calculate(page);
    assert.equal(await status(page), 'Calculated 6 antenna/band/path possibilities for Tri-band, 3 el.');

    // With the library emptied (after its confirmation) nothing is left to rate.
    await page.click('.tabbar .tab[data-tab="antennas"]');
    await page.click('[data-antenna-delete="0"]');
    await calculate(page);
    assert.equal(await status(page), 'Route resolved; add a station antenna for analysis.');
    assert.deepEqual(page.dialogs.splice(0).slice(-1), [
      'Route resolved. No station antennas are configured for band analysis. Add or import an antenna, then calculate again.',
    ]);
    assert.equal(await page.$eval('#routeBestResult', (el) => el.hidden), true);
    // The unknown place was also asked of the host's geocoder and the solar record of NOAA, both switched
    // off on this test host (403).
    assert.deepEqual(page.errors.filter((e) => !/status of 403/.test(e)), []);
    await page.close();
  });
});
