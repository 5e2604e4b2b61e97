// Fixes to the landed screens as an operator meets them: Escape closes the editors, an analysis time
// that is no date is replaced visibly, antenna files come in (and bad ones stay out) through the file
// pickers, and a tab left open after Exit says the program has stopped.
import { describe, test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { startTestHost, launchBrowser, seedWorkspace, waitForStartup } from './helpers/browser.mjs';
import { exampleAntennas } from '../../src/antennas/sampleAntennas.js';

const shown = (page, id) => page.$eval(`#${id}`, (e) => e.classList.contains('show'));

/** Waits (generously) until a condition on this side holds. */
async function waitUntil(cond, ms = 10000) {
  const end = Date.now() + ms;
  while (!cond()) {
    if (Date.now() > end) throw new Error('condition not met in time');
    await new Promise((r) => setTimeout(r, 25));
  }
}

describe('served by the host', () => {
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

  test('Escape closes the antenna editor and the DX-setup editor', async () => {
    const page = await browser.newPage();
    await page.goto(server.url);
    await waitForStartup(page);
    await page.click('#addAntennaBtn');
    assert.equal(await shown(page, 'antennaModalBackdrop'), true);
    await page.keyboard.press('Escape');
    assert.equal(await shown(page, 'antennaModalBackdrop'), false);
    await page.evaluate(() => document.querySelector('[data-action="station"]').click());
    await page.click('#addDxAntennaSetupBtn');
    assert.equal(await shown(page, 'dxAntennaSetupModalBackdrop'), true);
    await page.focus('#dxAntennaSetupModalBackdrop input');
    await page.keyboard.press('Escape');
    assert.equal(await shown(page, 'dxAntennaSetupModalBackdrop'), false);
    await page.close();
  });

  test('an analysis time that is no date runs for now, and the field and status say so', async () => {
    const page = await browser.newPage();
    await seedWorkspace(page, {
      antennas: exampleAntennas(),
      origin: { label: 'EM10', grid: 'EM10', latitude: 30.5, longitude: -97 },
      destination: { label: 'JN58', grid: 'JN58', latitude: 48.5, longitude: 11 },
      settings: { solar_source: 'Manual' },
    });
    await page.goto(server.url);
    await waitForStartup(page);
    for (const bad of ['tomorrow', '2025-02-30T10:00']) {
      await page.click('.tabbar .tab[data-tab="route"]');
      await page.fill('#dateTimeInput', bad);
      await page.click('#calculateBtn');
      await page.waitForFunction(() => document.getElementById('statusText').textContent.startsWith('Calculated'));
      const field = await page.inputValue('#dateTimeInput');
      assert.match(field, /^\d{4}-\d\d-\d\dT\d\d:\d\d$/);
      assert.ok(Math.abs(Date.parse(`${field}Z`) - Date.now()) < 5 * 60000, field);
      const status = await page.textContent('#statusText');
      assert.ok(status.includes(`Analysis time “${bad}” is not a date; calculated for the current UTC time ${field.replace('T', ' ')} instead.`), status);
    }
    assert.deepEqual(page.errors, []);
    await page.close();
  });

  test('antenna files: an import shows its summary and names as text; a bad file is one alert and adds nothing', async () => {
    const page = await browser.newPage();
    await seedWorkspace(page, { antennas: [] });
    await page.goto(server.url);
    await waitForStartup(page);
    await page.click('.tabbar .tab[data-tab="antennas"]');
    const alerts = [];
    page.on('dialog', (d) => {
      alerts.push(d.message());
      d.accept();
    });
    const json = JSON.stringify([{ name: '<img src=x onerror=alert(1)> Wire', bands: '40 20', notes: '<b>loud</b>' }, { name: 'Beam', bands: ['20'] }]);
    await page.setInputFiles('#jsonImportInput', { name: 'mine.json', mimeType: 'application/json', buffer: Buffer.from(json) });
    await page.waitForFunction(() => document.getElementById('infoModalBackdrop').classList.contains('show'));
    assert.equal(await page.textContent('#infoModalTitle'), 'Antenna Import Complete');
    assert.match(await page.textContent('#statusText'), /^Imported 2 antennas \/ 3 bands — Gain 0\/3, Feedline Loss 0\/3, Takeoff 0\/3\. Existing antennas preserved: 0\.$/);
    await page.keyboard.press('Escape');
    assert.equal(await page.textContent('#antennaTable tbody tr:first-child .cell-main'), '<img src=x onerror=alert(1)> Wire');
    assert.equal(await page.$$eval('#antennaLibrary img, #antennaLibrary b', (els) => els.length), 0);

    const csv = readFileSync(new URL('../fixtures/antennas/two_antennas_definition.csv', import.meta.url));
    await page.setInputFiles('#antennaCsvImportInput', { name: 'two_antennas_definition.csv', mimeType: 'text/csv', buffer: csv });
    await page.waitForFunction(() => document.querySelectorAll('#antennaTable tbody tr').length === 4);
    await page.keyboard.press('Escape');

    await page.setInputFiles('#jsonImportInput', { name: 'broken.json', mimeType: 'application/json', buffer: Buffer.from('{"name": ') });
    await waitUntil(() => alerts.length === 1);
    await page.setInputFiles('#antennaCsvImportInput', { name: 'pattern.csv', mimeType: 'text/csv', buffer: Buffer.from('0,0\n90,-3\n') });
    await waitUntil(() => alerts.length === 2);
    assert.deepEqual(alerts, [
      'Import failed: The file is not valid JSON.',
      'Antenna CSV import failed: Antenna Definition CSV requires a “band” column. Pattern-only CSV files should be loaded inside Edit Antenna → Azimuth Pattern CSV.',
    ]);
    assert.equal(await page.$$eval('#antennaTable tbody tr', (rows) => rows.length), 4);
    assert.deepEqual(page.errors, []);
    await page.close();
  });
});

test('after File → Exit a tab the page cannot close says that the program has stopped', async () => {
  const server = await startTestHost();
  const browser = await launchBrowser();
  try {
    const page = await browser.newPage();
    await page.goto(server.url);
    await waitForStartup(page);
    page.on('dialog', (d) => d.accept());
    await page.click('.menu[data-menu="file"] .menu-title');
    await page.click('.menu[data-menu="file"] [data-action="exit"]');
    await page.waitForSelector('#stoppedOverlay');
    assert.match(await page.textContent('#stoppedOverlay'), /LUMIVAR by ORVEX has stopped.*Close this browser tab/s);
    assert.equal(await page.$eval('#calculateBtn', (b) => b.closest('[inert]') !== null), true);
    assert.equal(await server.host.exited, 0);
  } finally {
    await browser.close();
    await server.stop();
  }
});
