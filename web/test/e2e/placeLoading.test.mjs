// The page is usable before the offline place database has arrived: grids resolve at once, a place
// name waits for the data and then resolves as it would have anyway, a database that fails to load
// leaves the documented state, and the page opened from disk loads and searches the same way.
// The test holds places.bin back (or fails, cuts or damages it) through the browser's request routing.
import { describe, test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import {
  startTestHost, launchBrowser, offlineCopy, waitForStartup, resolveEndpoint as resolve, waitForStatus as statusIs,
} from './helpers/browser.mjs';

// With no place database and geocoding off, the host's own refusal is the reason shown.
const GEOCODING_DISABLED =
  'Error: Online place-name lookup is disabled. Enable Geocoding in Integration settings or use a grid/coordinates.';
const READY = 'Local operation is ready. GPS and local logger functions remain available.';
const badge = (page) => page.textContent('#offlinePlacesBadge');

/**
 * Opens the page with places.bin held back until release(), or answered at once by a 404 (`fail`) or
 * by the real file changed by `alter` (bytes → bytes).
 */
async function openHeld(browser, url, { fail = false, alter = null } = {}) {
  const page = await browser.newPage();
  let release;
  const released = new Promise((resolve) => {
    release = resolve;
  });
  await page.route('**/places.bin', async (route) => {
    if (fail) return route.fulfill({ status: 404, contentType: 'text/plain', body: '404 page not found\n' });
    if (alter) {
      const real = await route.fetch();
      return route.fulfill({ response: real, body: alter(await real.body()) });
    }
    await released;
    return route.continue();
  });
  // Whether a held download keeps the page's load event back is the engine's choice; wait for the document.
  await page.goto(url, { waitUntil: 'domcontentloaded' });
  await waitForStartup(page);
  await page.click('.tabbar .tab[data-tab="route"]');
  return { page, release };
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

  test('while places.bin loads, grids resolve and a place name waits, then resolves to the same place', async () => {
    const { page, release } = await openHeld(browser, server.url);
    assert.equal(await page.textContent('#statusText'), READY);
    assert.equal(await badge(page), 'Loading offline places…');

    await resolve(page, 'destination', 'Silsbee TX');
    await statusIs(page, 'Resolving destination location...');
    assert.equal(await page.isEnabled('#calculateBtn'), false, 'a waiting search keeps Calculate busy');
    // The other end, a grid, needs no place database.
    await resolve(page, 'origin', 'EM10');
    await page.waitForFunction(() => /^Location: EM10 \|/.test(document.getElementById('originResolved').textContent));
    assert.equal(await page.textContent('#destinationResolved'), 'Location changed; resolve or calculate again.');
    assert.equal(await badge(page), 'Loading offline places…');

    release();
    await page.waitForFunction(() => document.getElementById('destinationInput').value === 'Silsbee, Texas, United States');
    await statusIs(page, 'Location resolved.');
    const whileLoading = await page.textContent('#destinationResolved');
    assert.match(whileLoading, /Grid: EM20\w\w \| Grid source: Derived from offline named location/);
    assert.match(await badge(page), /^1\d\d,\d{3} offline places ready$/);
    assert.equal(await page.isEnabled('#calculateBtn'), true);

    // The same text once the data is in gives the same place.
    await resolve(page, 'destination', 'Silsbee TX');
    await statusIs(page, 'Location resolved.');
    assert.equal(await page.textContent('#destinationResolved'), whileLoading);
    assert.deepEqual(page.errors, []);
    await page.close();
  });

  test('a places.bin that fails to load leaves the documented state; grids still resolve', async () => {
    const { page } = await openHeld(browser, server.url, { fail: true });
    await page.waitForFunction(() => document.getElementById('offlinePlacesBadge').textContent === 'Offline city data unavailable');
    await resolve(page, 'origin', 'Silsbee TX');
    await statusIs(page, 'Location could not be resolved.');
    assert.equal(await page.textContent('#originResolved'), GEOCODING_DISABLED);
    await resolve(page, 'origin', 'fn31pr');
    await statusIs(page, 'Location resolved.');
    // The browser logs the failed file and the host's 403 for the online lookup; nothing else went wrong.
    assert.deepEqual(page.errors.filter((e) => !/status of 40[34]/.test(e)), []);
    await page.close();
  });
});

test('a truncated or damaged places.bin gives the unavailable state, never a wrong place', async () => {
  const server = await startTestHost();
  const browser = await launchBrowser();
  const damage = (bytes) => {
    const copy = Buffer.from(bytes);
    copy[Math.floor(copy.length / 2)] ^= 0x20; // one letter of a place alias changes case
    return copy;
  };
  try {
    for (const [label, alter] of [['truncated', (bytes) => bytes.subarray(0, bytes.length - 4096)], ['damaged', damage]]) {
      const { page } = await openHeld(browser, server.url, { alter });
      await page.waitForFunction(() => document.getElementById('offlinePlacesBadge').textContent === 'Offline city data unavailable');
      await resolve(page, 'origin', 'Silsbee TX');
      await statusIs(page, 'Location could not be resolved.');
      assert.equal(await page.textContent('#originResolved'), GEOCODING_DISABLED, label);
      assert.equal(await page.evaluate(() => window.ORVEX_CITY_DATA), undefined, label);
      assert.deepEqual(page.errors.filter((e) => !/status of 403/.test(e)), [], label);
      await page.close();
    }
  } finally {
    await browser.close();
    await server.stop();
  }
});

test('opened from disk, the page starts, loads its places and resolves a place name', async () => {
  const copy = offlineCopy();
  const browser = await launchBrowser();
  try {
    const page = await browser.newPage();
    await page.goto(copy.url());
    await waitForStartup(page);
    assert.equal(await page.textContent('#footerModeText'), 'Operating Mode: Local / Offline');
    await page.waitForFunction(() => /offline places ready$/.test(document.getElementById('offlinePlacesBadge').textContent));
    await page.click('.tabbar .tab[data-tab="route"]');
    await resolve(page, 'destination', 'Paris, Texas');
    await statusIs(page, 'Location resolved.');
    assert.equal(await page.inputValue('#destinationInput'), 'Paris, Texas, United States');
    assert.deepEqual(page.errors, []);
  } finally {
    await browser.close();
    copy.cleanup();
  }
});
