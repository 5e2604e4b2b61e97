// Resolving the path endpoints in a real browser against the real host: grids, coordinate pairs and
// place names (one unique, one that asks), the route summary, the DX grid override, the saved and
// recent locations across a reload, and the errors an operator sees.
import { describe, test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import {
  startTestHost, launchBrowser, offlineCopy, waitForStartup, openOnWorkspace, resolveEndpoint as resolve,
  waitForStatus as statusIs,
} from './helpers/browser.mjs';

const GEOCODING_DISABLED =
  'Error: Online place-name lookup is disabled. Enable Geocoding in Integration settings or use a grid/coordinates.';
const NOT_FOUND =
  'Error: No matching offline place was found. Add state/province and country, enter decimal latitude/longitude, or explicitly enable online place-name lookup in Integration or LAN Mode.';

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

  /** A new page on the route tab with no saved workspace: each test sets up the state it needs. */
  async function routePage(t) {
    const page = await browser.newPage();
    t.after(() => page.close());
    await openOnWorkspace(page, server, null);
    await page.click('.tabbar .tab[data-tab="route"]');
    return page;
  }

  test('a grid and a coordinate pair resolve both ends; the route summary shows distance and bearing', async (t) => {
    const page = await routePage(t);
    await resolve(page, 'origin', 'fn31pr');
    await statusIs(page, 'Location resolved.');
    assert.equal(await page.inputValue('#originInput'), 'FN31PR');
    assert.equal(
      await page.textContent('#originResolved'),
      'Location: FN31PR | Grid: FN31PR | Grid source: Manual Route grid | Coordinates: 41.7292, -72.7083 | Source: Maidenhead grid center (WGS 84)',
    );
    await resolve(page, 'destination', '51.5;-0.1', { enter: true });
    await statusIs(page, 'Location resolved.');
    assert.equal(await page.inputValue('#destinationInput'), '51.50000, -0.10000');
    assert.equal(await page.inputValue('#resolvedDxGridInput'), 'IO91WM');
    assert.equal(await page.textContent('#routeDistance'), '3366');
    assert.equal(await page.textContent('#routeBearing'), '52.2° NE');
    assert.equal(await page.textContent('#routeDistanceHint'), 'short path · statute miles');
    assert.equal(await page.isEnabled('#calculateBtn'), true);
    // Editing a field drops that end until it is resolved again.
    await page.fill('#destinationInput', '51.5;-0.');
    assert.equal(await page.textContent('#destinationResolved'), 'Location changed; resolve or calculate again.');
    assert.match(await page.textContent('#routeSummary'), /Resolve both endpoints/);
    assert.equal(await page.inputValue('#resolvedDxGridInput'), '');
    assert.deepEqual(page.errors, []);
  });

  test('a unique place resolves at once; an ambiguous one opens the choice, which can be cancelled', async (t) => {
    const page = await routePage(t);
    await resolve(page, 'destination', 'Silsbee TX');
    await statusIs(page, 'Location resolved.');
    assert.equal(await page.inputValue('#destinationInput'), 'Silsbee, Texas, United States');
    assert.equal(await page.isVisible('#locationModalBackdrop'), false);

    await resolve(page, 'destination', 'Paris');
    await page.waitForSelector('#locationModalBackdrop.show');
    assert.equal(await page.textContent('#locationModalTitle'), 'Select DX Location');
    assert.match(await page.textContent('#locationModalBody .choice-summary'), /^30 places match "Paris"\. Choose the intended city or cancel and enter more detail\.$/);
    const first = await page.$$eval('#locationModalBody tbody tr:first-child td', (tds) => tds.map((td) => td.textContent));
    assert.deepEqual(first, ['Paris', 'Île-de-France', 'France (FR)', '2,138,551', 'JN18EU', '48.8534', '2.3488', 'Use']);
    await page.dblclick('#locationModalBody tr:has(td:text-is("Texas"))');
    await statusIs(page, 'Location resolved.');
    assert.equal(await page.isVisible('#locationModalBackdrop'), false);
    assert.equal(await page.inputValue('#destinationInput'), 'Paris, Texas, United States');
    assert.match(await page.textContent('#destinationResolved'), /Grid: EM23FP \| Grid source: Derived from offline named location/);

    await resolve(page, 'origin', 'Springfield');
    await page.waitForSelector('#locationModalBackdrop.show');
    assert.equal(await page.textContent('#locationModalTitle'), 'Select Your QTH');
    await page.click('#locationModalBackdrop .modal-foot [data-close-modal="location"]');
    await statusIs(page, 'Location could not be resolved.');
    assert.equal(await page.textContent('#originResolved'), 'Error: Location selection canceled.');
    assert.deepEqual(page.errors, []);
  });

  test('an unknown place with online lookup switched off shows the host reason', async (t) => {
    const page = await routePage(t);
    await resolve(page, 'origin', 'Qwzxv Plorbtown');
    await statusIs(page, 'Location could not be resolved.');
    assert.equal(await page.textContent('#originResolved'), GEOCODING_DISABLED);
    // The browser logs the host's 403 for the online lookup; nothing else went wrong.
    assert.deepEqual(page.errors, ['Failed to load resource: the server responded with a status of 403 (Forbidden)']);
    page.errors.length = 0;
    await resolve(page, 'origin', '   ');
    assert.equal(await page.textContent('#originResolved'), 'Enter a grid, coordinates, or place name.');
  });

  test('the resolved DX grid takes an operator override', async (t) => {
    const page = await routePage(t);
    await resolve(page, 'destination', 'Paris, Texas');
    await statusIs(page, 'Location resolved.');
    await page.fill('#resolvedDxGridInput', ' zz99 ');
    assert.equal(await page.inputValue('#resolvedDxGridInput'), 'ZZ99');
    assert.equal(await page.textContent('#resolvedDxGridNote'), 'Grid edited. Press Apply Grid or Enter to use this operator override.');
    await page.click('#applyResolvedDxGridBtn');
    assert.equal(await page.textContent('#resolvedDxGridNote'), 'Enter a valid 4-, 6-, or 8-character Maidenhead grid before applying.');
    await statusIs(page, 'Resolved DX grid was not changed.');
    await page.fill('#resolvedDxGridInput', 'em23');
    await page.press('#resolvedDxGridInput', 'Enter');
    await statusIs(page, 'Resolved DX grid manually set to EM23.');
    assert.equal(await page.inputValue('#destinationInput'), 'Paris, Texas, United States');
    assert.match(
      await page.textContent('#destinationResolved'),
      /^Location: Paris, Texas, United States \| Grid: EM23 \| Grid source: Operator override \| Coordinates: 33\.5000, -95\.0000 \| Source: Operator resolved-grid override \(WGS 84\) \| Grid-level; High confidence$/,
    );
  });

  test('saved and recent locations, both ends and the route survive a reload', async (t) => {
    const page = await routePage(t);
    await resolve(page, 'destination', 'Paris, Texas');
    await statusIs(page, 'Location resolved.');
    await page.fill('#resolvedDxGridInput', 'em23');
    await page.press('#resolvedDxGridInput', 'Enter');
    await statusIs(page, 'Resolved DX grid manually set to EM23.');
    await resolve(page, 'origin', 'FN31pr');
    await statusIs(page, 'Location resolved.');
    page.once('dialog', (dialog) => dialog.accept('Shack'));
    await page.click('#saveOriginLocationBtn');
    await statusIs(page, 'Saved location: Shack');
    const before = await page.$$eval('#locationLibrarySelect optgroup', (gs) => gs.map((g) => [g.label, [...g.children].map((o) => o.textContent)]));
    assert.deepEqual(before[0], ['Saved locations', ['Shack - FN31PR']]);
    assert.equal(before[1][0], 'Recent locations');
    assert.equal(before[1][1][0], 'FN31PR - FN31PR');
    const routeBefore = [await page.textContent('#routeDistance'), await page.textContent('#routeBearing')];

    await page.reload();
    await waitForStartup(page);
    await page.click('.tabbar .tab[data-tab="route"]');
    const after = await page.$$eval('#locationLibrarySelect optgroup', (gs) => gs.map((g) => [g.label, [...g.children].map((o) => o.textContent)]));
    assert.deepEqual(after, before);
    assert.equal(await page.inputValue('#originInput'), 'FN31PR');
    assert.match(await page.textContent('#originResolved'), /^Location: FN31PR \| Grid: FN31PR/);
    assert.match(await page.textContent('#destinationResolved'), /Grid: EM23 \| Grid source: Operator override/);
    assert.equal(await page.inputValue('#resolvedDxGridInput'), 'EM23');
    assert.deepEqual([await page.textContent('#routeDistance'), await page.textContent('#routeBearing')], routeBefore);

    // A library entry becomes an endpoint.
    await page.selectOption('#locationLibrarySelect', { label: 'Shack - FN31PR' });
    await page.click('#useLibraryDestinationBtn');
    await statusIs(page, 'Location applied as DX station.');
    assert.equal(await page.textContent('#routeDistance'), '0');
    assert.deepEqual(page.errors, []);
  });
});

test('opened from disk, an unknown place ends with the offline database', async () => {
  const copy = offlineCopy();
  const browser = await launchBrowser();
  try {
    const page = await browser.newPage();
    let asked = false;
    page.on('request', (request) => {
      if (request.url().includes('/api/geocode')) asked = true;
    });
    await page.goto(copy.url());
    await waitForStartup(page);
    await page.click('.tabbar .tab[data-tab="route"]');
    await resolve(page, 'destination', 'Qwzxv Plorbtown', { enter: true });
    await statusIs(page, 'Location could not be resolved.');
    assert.equal(await page.textContent('#destinationResolved'), NOT_FOUND);
    assert.equal(asked, false);
    assert.deepEqual(page.errors, []);
  } finally {
    await browser.close();
    copy.cleanup();
  }
});
