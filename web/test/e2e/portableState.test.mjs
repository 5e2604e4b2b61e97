// The portable copy of the workspace in Chromium: in portable operation the host's copy wins over the
// browser's local storage at every start, each change reaches the file shortly after it is made, and
// leaving the page (reload or Exit) sends what is still pending.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { makeHome, freePort, startHost } from '../../../host/tests/helpers/host.mjs';
import { waitFor, within } from '../../../host/tests/helpers/wait.mjs';
import { launchBrowser, openOnWorkspace, savedWorkspace, waitForStartup } from './helpers/browser.mjs';

let browser;
before(async () => {
  browser = await launchBrowser();
});
after(async () => {
  await browser?.close();
});

const storedCall = (file) => {
  try {
    return JSON.parse(readFileSync(file, 'utf8')).dxCall;
  } catch {
    return undefined;
  }
};

test('a reload restores the portable copy over local storage; changes, reloads and Exit reach the file', async () => {
  const home = makeHome();
  const root = path.join(home.root, 'portable');
  const dir = path.join(root, 'Data', 'ORVEX');
  const file = path.join(dir, 'operator-state.json');
  mkdirSync(dir, { recursive: true });
  writeFileSync(path.join(dir, 'integration-config.json'), JSON.stringify({ port: await freePort() }));
  writeFileSync(file, `${JSON.stringify({ dxCall: 'K1PORT' }, null, 2)}\n`);
  const host = startHost(home, { env: { ORVEX_PORTABLE_ROOT: root } });
  const page = await browser.newPage();
  try {
    await host.ready;
    assert.ok(host.url, host.stderr);
    const server = { base: host.base, url: host.url };
    const local = JSON.stringify({ dxCall: 'W9LOCAL' });

    await openOnWorkspace(page, server, local);
    assert.equal(await page.inputValue('#dxCallInput'), 'K1PORT');
    assert.equal((await savedWorkspace(page)).dxCall, 'K1PORT');

    await page.click('.tabbar .tab[data-tab="route"]');
    await page.fill('#dxCallInput', 'N0NEW');
    await waitFor(() => storedCall(file) === 'N0NEW', 10000, 'the change reaching the portable file');
    await openOnWorkspace(page, server, local);
    assert.equal(await page.inputValue('#dxCallInput'), 'N0NEW');

    // A change still inside its quiet time goes out as the page unloads.
    await page.click('.tabbar .tab[data-tab="route"]');
    await page.fill('#dxCallInput', 'K3UNL');
    await page.reload();
    await waitFor(() => storedCall(file) === 'K3UNL', 10000, 'the unload flush reaching the portable file');
    await waitForStartup(page);

    page.on('dialog', (d) => d.accept());
    await page.click('.tabbar .tab[data-tab="route"]');
    await page.fill('#dxCallInput', 'K4EXIT');
    await page.evaluate(() => document.querySelector('[data-action="integrations"]').click());
    await page.click('#exitAppBtn');
    assert.equal(await within(host.exited, 15000), 0);
    assert.equal(storedCall(file), 'K4EXIT');
    assert.deepEqual(page.errors.filter((e) => !/Failed to load resource|ERR_CONNECTION_REFUSED/.test(e)), []);
  } finally {
    await page.close();
    await host.stop();
    home.cleanup();
  }
});
