// The page served by the real host has the world map in memory before its own script runs, and the
// place database soon after it has loaded, with names decoded intact.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { startTestHost, launchBrowser } from './helpers/browser.mjs';
import { scaled } from '../../../host/tests/helpers/wait.mjs';

test('the served page holds ORVEX_CITY_DATA and the map outlines', async () => {
  const server = await startTestHost();
  let browser;
  try {
    browser = await launchBrowser();
    const page = await browser.newPage();
    const requested = [];
    page.on('request', (req) => {
      if (req.url().endsWith('/places.bin')) requested.push(req.url());
    });
    await page.goto(server.url, { waitUntil: 'load', timeout: scaled(30000) });
    // The place database is decoded once the page has loaded.
    await page.waitForFunction(() => window.ORVEX_CITY_DATA !== undefined, null, { timeout: scaled(30000) });
    // It downloads once, from the start: the head's own request, which the application takes over.
    assert.equal(requested.length, 1, `places.bin requested ${requested.length} times`);
    assert.deepEqual(
      await page.evaluate(() => performance.getEntriesByType('resource').filter((e) => e.name.endsWith('/places.bin')).map((e) => e.initiatorType)),
      ['fetch'],
    );
    const seen = await page.evaluate(() => {
      const data = window.ORVEX_CITY_DATA;
      const andorra = data.records.find((r) => r[2] === 'AD' && r[5] === '06' && r[8] === 8022);
      return {
        records: data.records.length,
        snapshot: data.snapshot,
        andorra: andorra && [andorra[0], andorra[4]],
        land: window.ORVEX_WORLD_LAND.length,
        coastlines: window.ORVEX_WORLD_COASTLINES.length,
      };
    });
    assert.ok(seen.records > 130000, `${seen.records} records`);
    assert.match(seen.snapshot, /^\d{4}-\d{2}-\d{2}$/);
    assert.deepEqual(seen.andorra, ['Sant Julià de Lòria', 'Sant Julià de Loria']);
    assert.ok(seen.land > 100 && seen.coastlines > 100);
  } finally {
    await browser?.close();
    await server.stop();
  }
});
