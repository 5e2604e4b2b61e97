// The page is usable before the offline place database has arrived: grids resolve at once, a place
// name waits for the data and then resolves as it would have anyway, a database that fails to load
// leaves the documented state, and the page opened from disk loads and searches the same way.
// The test holds cities.js back (or fails it) through the browser's request routing.
import { describe, test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import {
  startTestHost, launchBrowser, offlineCopy, waitForStartup, resolveEndpoint as resolve, waitForStatus as statusIs,
} from './helpers/browser.mjs';

const NOT_FOUND =
  'Error: No matching offline place was found. Add state/province and country, enter decimal latitude/longitude, or explicitly enable online place-name lookup in Integration or LAN Mode.';
const badge = (page) => page.textContent('#offlinePlacesBadge');

/** Opens the page with cities.js held back until release() (or answered by `fail` instead). */
async function openHeld(browser, url, { fail = false } = {}) {
  const page = await browser.newPage();
  let release;
  const released = new Promise((resolve) => {
    release = resolve;
  });
  await page.route('**/cities.js', async (route) => {
    if (fail) return route.fulfill({ status: 404, contentType: 'text/plain', body: '404 page not found\n' });
    await released;
    return route.continue();
  });
  // The held script keeps the page's load event back, so wait for the document instead.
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

  test('while cities.js loads, grids resolve and a place name waits, then resolves to the same place', async () => {
    const { page, release } = await openHeld(browser, server.url);
    assert.equal(await page.textContent('#statusText'), 'Ready.');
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

  test('a cities.js that fails to load leaves the documented state; grids still resolve', async () => {
    const { page } = await openHeld(browser, server.url, { fail: true });
    await page.waitForFunction(() => document.getElementById('offlinePlacesBadge').textContent === 'Offline city data unavailable');
    await resolve(page, 'origin', 'Silsbee TX');
    await statusIs(page, 'Location could not be resolved.');
    assert.equal(await page.textContent('#originResolved'), NOT_FOUND);
    await resolve(page, 'origin', 'fn31pr');
    await statusIs(page, 'Location resolved.');
    // The browser logs the failed file and the host's 404 for the online lookup; nothing else went wrong.
    assert.deepEqual(page.errors.filter((e) => !/status of 404/.test(e)), []);
    await page.close();
  });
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
