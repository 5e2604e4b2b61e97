// The page served by the real host has the world map in memory before its own script runs, and the
// place database soon after it has loaded, with names decoded intact.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtempSync, rmSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { chromium } from 'playwright-core';
import { makeHome, freePort, startHost } from '../../../host/tests/helpers/host.mjs';

test('the served page holds ORVEX_CITY_DATA and the map outlines', async () => {
  const home = makeHome();
  home.writeConfig({ port: await freePort() });
  const host = startHost(home);
  const profile = mkdtempSync(path.join(os.tmpdir(), 'lumivar-chromium-'));
  let context;
  try {
    await host.ready;
    assert.ok(host.url, `host did not start: ${host.stderr}`);
    context = await chromium.launchPersistentContext(profile, {
      executablePath: '/usr/bin/chromium',
      headless: true,
      args: [
        '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
        '--disable-background-networking', '--disable-component-update', '--disable-sync',
      ],
    });
    const page = await context.newPage();
    await page.goto(host.url, { waitUntil: 'load', timeout: 30000 });
    // The place database is added once the page has loaded.
    await page.waitForFunction(() => window.ORVEX_CITY_DATA !== undefined, null, { timeout: 30000 });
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
    await context?.close();
    await host.stop();
    rmSync(profile, { recursive: true, force: true });
    home.cleanup();
  }
});
