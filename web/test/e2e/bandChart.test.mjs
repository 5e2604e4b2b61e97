// The hour-by-hour band chart and the sun times in the route summary, in a real browser against the real
// host: after a calculation both charts show the route's bands hour by hour under the same model as the
// results, hovering a cell names its band, hour, score, grade and MUF, and "Compare both" switches paths.
import { describe, test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { startTestHost, launchBrowser, openSeededPage, TEST_SOLAR } from './helpers/browser.mjs';
import { exampleAntennas } from '../../src/antennas/sampleAntennas.js';
import { hourlyBandGrid } from '../../src/model/index.js';

// Texas to Paris on a December night: 20 m and up are closed at 03 UTC, 15 m opens in the afternoon.
const ORIGIN = { label: 'EM10', latitude: 30.5, longitude: -97 };
const DESTINATION = { label: 'Paris', latitude: 48.85, longitude: 2.35 };
const SNAPSHOT = {
  analysisTimeLocked: true,
  dateTime: '2026-12-18T03:04',
  settings: { path_mode: 'Compare both' },
  antennas: exampleAntennas(),
  origin: ORIGIN,
  destination: DESTINATION,
};

describe('band chart', () => {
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

  test('shows the bands by hour, names a cell on hover and switches paths', async (t) => {
    const page = await openSeededPage(browser, server, SNAPSHOT);
    t.after(() => page.close());
    assert.match(await page.textContent('#routeSunOrigin'), /^13:19 \/ 23:30 UTC$/);
    assert.match(await page.textContent('#routeSunDx'), /^07:39 \/ 15:54 UTC$/);
    await page.click('#calculateBtn');
    await page.waitForSelector('#resultsBandChart svg');

    const expected = hourlyBandGrid(Date.UTC(2026, 11, 18, 3, 4), 'SSB', TEST_SOLAR, 'Short path', {
      origin: ORIGIN, destination: DESTINATION, antennas: exampleAntennas(), settings: { path_mode: 'Compare both' },
    });
    const bands = await page.$$eval('#resultsBandChart .band-chart-band', (labels) => labels.map((l) => l.textContent));
    assert.deepEqual(bands, expected.bands.map((b) => `${b.band} m`).reverse());
    assert.equal(await page.locator('#resultsBandChart rect.band-chart-cell').count(), 24 * expected.bands.length);

    // 20 m at 03 UTC is closed; the hover text gives band, hour, score, grade and the hour's MUF.
    const cell = page.locator('#resultsBandChart rect[data-band="20"][data-hour="3"]');
    await cell.hover();
    const tip = page.locator('#resultsBandChart .band-chart-tip');
    await tip.waitFor({ state: 'visible' });
    const muf = expected.muf[3];
    assert.match(await tip.textContent(), new RegExp(`^20 m · 03:00 UTC · score 0\\.0 · Closed · MUF ${muf.muf50.toFixed(1)} MHz \\(${muf.muf90.toFixed(1)}–${muf.muf10.toFixed(1)}\\)`));
    assert.equal(await page.locator('#resultsBandChart .band-chart-muf').count(), 1);
    assert.equal(await page.locator('#resultsBandChart .band-chart-sun').count(), 4);

    await page.click('#resultsBandChart [data-band-chart-path="Long path"]');
    assert.match(await page.textContent('#resultsBandChart .band-chart-title'), /Long path/);

    await page.click('.tabbar .tab[data-tab="overview"]');
    await page.waitForSelector('#overviewBandChart svg.compact');
    assert.deepEqual(page.errors ?? [], []);
  });
});
