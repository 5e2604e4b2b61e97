// The overview in a real browser against the real host: every card follows a calculation, the quick
// route and the recent list, the animation loop's frames, the interface choices across a reload, and
// the integrations card of a page opened from disk.
import { describe, test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { startTestHost, launchBrowser, offlineCopy, seedWorkspace, waitForStartup } from './helpers/browser.mjs';
import { exampleAntennas } from '../../src/antennas/sampleAntennas.js';
import { waitFor, scaled } from '../../../host/tests/helpers/wait.mjs';

const ROUTE = {
  antennas: exampleAntennas(),
  origin: { label: 'EM10', grid: 'EM10', latitude: 30.5, longitude: -97 },
  destination: { label: 'JN58', grid: 'JN58', latitude: 48.5, longitude: 11 },
  originInput: 'EM10',
  destinationInput: 'JN58',
  analysisTimeLocked: true,
  dateTime: '2025-06-21T15:00',
  settings: { solar_source: 'Manual', manual_f107: 150 },
};

/** Counts drawings of the band chart: every drawing starts by clearing its canvas. */
async function countChartFrames(page) {
  await page.addInitScript(() => {
    window.__chartFrames = 0;
    const clear = CanvasRenderingContext2D.prototype.clearRect;
    CanvasRenderingContext2D.prototype.clearRect = function (...args) {
      if (this.canvas?.id === 'v120SignalCanvas') window.__chartFrames += 1;
      return clear.apply(this, args);
    };
  });
}

const frames = (page) => page.evaluate(() => window.__chartFrames);

/** Waits until the chart has drawn `more` further frames (generous bound for a loaded machine). */
async function waitForFrames(page, more) {
  const start = await frames(page);
  await page.waitForFunction((n) => window.__chartFrames >= n, start + more, { timeout: scaled(20000) });
}

/**
 * The loop has stopped. Still pictures are drawn on any tab when the data change (the tab switch itself
 * resizes the canvases; a status reply may land), so a few frames may come; a running loop draws about
 * every 42 ms. Waits for a quiet half second, then counts the frames of the next two seconds: a running
 * loop would draw dozens even on a starved machine, still pictures a handful at most.
 */
async function assertStill(page, label) {
  const quietHalfSecond = async () => {
    const before = await frames(page);
    await page.waitForTimeout(500);
    return (await frames(page)) === before;
  };
  await waitFor(quietHalfSecond, 20000, `${label}: a quiet half second`, 0);
  const before = await frames(page);
  await page.waitForTimeout(2000);
  const drawn = (await frames(page)) - before;
  assert.ok(drawn <= 4, `${label}: ${drawn} frames in two seconds`);
}

async function calculate(page) {
  await page.click('#calculateBtn');
  await page.waitForFunction(() => document.getElementById('statusText').textContent.startsWith('Calculated'));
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

  test('after a calculation every card agrees with the results, the solar record and the route', async () => {
    const page = await browser.newPage();
    await seedWorkspace(page, { ...ROUTE, dxCall: 'DL1XYZ' });
    await page.goto(server.url);
    await waitForStartup(page);
    await calculate(page);
    await page.click('.tabbar .tab[data-tab="overview"]');
    const text = (id) => page.textContent(`#${id}`);
    assert.match(await text('v120UtcClock'), /^\d\d:\d\d:\d\d Z$/);
    assert.equal(await text('overviewStationGrid'), 'EM10');
    assert.equal(await text('overviewSfi'), '150');
    assert.equal(await text('v120HeaderSfi'), '150');
    assert.equal(await text('overviewSolarUpdated'), 'manual', 'manual values are never labelled as an update');
    assert.equal(await text('overviewRouteCalls'), 'MY STATION  →  DL1XYZ');
    const best = await page.$$eval('#overviewBestBands li', (li) => li.map((e) => e.textContent));
    assert.ok(best.length >= 5 && !best.some((t) => t.includes('Run a calculation')), best.join('|'));
    const top = await page.$eval('#resultsBody tr', (tr) => tr.children[1].textContent.replace(' ', ''));
    assert.equal(await text('overviewBestBand'), top);
    assert.match(await page.textContent('#overviewRecentList'), /DL1XYZ JN58/);
    assert.match(await text('overviewFooterLine'), /^Manual advanced-options input · Offline GeoNames · Manual station input · ORVEX comparative model$/);
    assert.deepEqual(page.errors, []);
    await page.close();
  });

  test('the quick route analyses a new target and the recent list brings it back to the route form', async () => {
    const page = await browser.newPage();
    await seedWorkspace(page, ROUTE);
    await page.goto(server.url);
    await waitForStartup(page);
    await page.fill('#quickCallInput', 'ja1abc');
    await page.fill('#quickLocatorInput', 'PM95');
    await page.selectOption('#quickModeSelect', 'CW');
    await page.click('#quickAnalyzeBtn');
    await page.waitForFunction(() => document.getElementById('statusText').textContent.startsWith('Calculated'));
    await page.waitForFunction(() => document.body.dataset.activeTab === 'overview');
    assert.equal(await page.inputValue('#quickCallInput'), 'JA1ABC');
    assert.equal(await page.inputValue('#quickLocatorInput'), 'PM95');
    assert.equal(await page.inputValue('#modeSelect'), 'CW');
    assert.match(await page.textContent('#overviewRecentList li:first-child'), /JA1ABC PM95.*· CW ·/s);

    // Back to the first target, then reopen the Japanese one from the list: the form takes it, no calculation.
    await page.fill('#quickCallInput', 'DL1XYZ');
    await page.fill('#quickLocatorInput', 'JN58');
    await page.click('#quickAnalyzeBtn');
    await page.waitForFunction(() => document.querySelectorAll('#overviewRecentList li').length === 2);
    await page.click('#overviewRecentList li:nth-child(2) button');
    assert.equal(await page.getAttribute('body', 'data-active-tab'), 'route');
    assert.equal(await page.inputValue('#dxCallInput'), 'JA1ABC');
    assert.equal(await page.inputValue('#destinationInput'), 'PM95');
    assert.match(await page.textContent('#destinationResolved'), /Location changed/);
    assert.deepEqual(page.errors, []);
    await page.close();
  });

  test('the animation draws while the overview is shown and stops on another tab or a hidden page', async () => {
    const page = await browser.newPage();
    await countChartFrames(page);
    await seedWorkspace(page, ROUTE);
    await page.goto(server.url);
    await waitForStartup(page);
    await waitForFrames(page, 6);

    await page.click('.tabbar .tab[data-tab="results"]');
    await assertStill(page, 'no frames on another tab');
    await page.click('.tabbar .tab[data-tab="overview"]');
    await waitForFrames(page, 6);

    await page.evaluate(() => {
      Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => 'hidden' });
      document.dispatchEvent(new Event('visibilitychange'));
    });
    await assertStill(page, 'no frames while the page is hidden');
    await page.evaluate(() => {
      Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => 'visible' });
      document.dispatchEvent(new Event('visibilitychange'));
    });
    await waitForFrames(page, 6);
    assert.deepEqual(page.errors, []);
    await page.close();
  });

  test('under reduced motion the pictures are drawn but stand still', async () => {
    const page = await browser.newPage();
    await page.emulateMedia({ reducedMotion: 'reduce' });
    await countChartFrames(page);
    await seedWorkspace(page, ROUTE);
    await page.goto(server.url);
    await waitForStartup(page);
    await page.waitForFunction(() => window.__chartFrames >= 1);
    await assertStill(page, 'no animation under reduced motion');
    await page.close();
  });

  test('theme and density survive a reload; both density selectors agree', async () => {
    const page = await browser.newPage();
    await page.goto(server.url);
    await waitForStartup(page);
    await page.click('.menu[data-menu="options"] .menu-title');
    await page.click('[data-action="interface-layout"]');
    assert.equal(await page.textContent('#infoModalTitle'), 'Appearance and Interface');
    await page.click('[data-theme-choice="aurora-vector"]');
    assert.equal(await page.textContent('#statusText'), 'Aurora Vector theme applied.');
    assert.match(await page.textContent('#interfaceLayoutCurrent'), /Aurora Vector theme/);
    await page.keyboard.press('Escape');
    assert.equal(await page.$eval('#infoModalBackdrop', (e) => e.classList.contains('show')), false);
    await page.selectOption('#overviewDensitySelect', 'dense');
    assert.equal(await page.inputValue('#densitySelect'), 'dense');
    const accent = await page.evaluate(() => getComputedStyle(document.body).getPropertyValue('--accent').trim());
    assert.equal(accent, '#ffcb9a');

    await page.reload();
    await waitForStartup(page);
    assert.deepEqual(await page.evaluate(() => [...document.body.classList].sort()), ['density-dense', 'theme-aurora-vector']);
    assert.equal(await page.inputValue('#densitySelect'), 'dense');
    assert.equal(await page.inputValue('#overviewDensitySelect'), 'dense');
    assert.deepEqual(page.errors, []);
    await page.close();
  });

  test('a saved theme that no longer exists loads as Metallic Aurora', async () => {
    const page = await browser.newPage();
    await seedWorkspace(page, { ui: { theme: 'retired-theme', density: 'comfortable' } });
    await page.goto(server.url);
    await waitForStartup(page);
    assert.deepEqual(await page.evaluate(() => [...document.body.classList].sort()), ['density-comfortable', 'theme-metallic-aurora']);
    await page.close();
  });
});

describe('opened from disk (Local / Offline Mode)', () => {
  let copy;
  let browser;

  before(async () => {
    copy = offlineCopy();
    browser = await launchBrowser();
  });
  after(async () => {
    await browser?.close();
    copy?.cleanup();
  });

  test('the integrations card holds only "Application — Local"; the strip says so too', async () => {
    const page = await browser.newPage();
    await page.goto(copy.url());
    await waitForStartup(page);
    const rows = await page.$$eval('#overviewIntegrations .integration-tile', (els) => els.map((e) => [e.querySelector('dt').textContent, e.querySelector('dd').textContent]));
    assert.deepEqual(rows, [['Application', 'Local']]);
    assert.equal(await page.textContent('#statusCallbookText'), 'Disabled');
    assert.equal(await page.textContent('#statusClusterText'), 'Disabled');
    assert.equal(await page.getAttribute('#statusInternetLight', 'data-state'), 'off');
    assert.equal(await page.getAttribute('#statusLocalLight', 'data-state'), 'on');
    assert.deepEqual(page.errors, []);
    await page.close();
  });
});
