// The Network / LAN and update cards in Chromium: another computer of the station logs in through the
// login page and gets the application in LAN Mode; the operator checks, downloads and launches an update
// against a manifest server on 127.0.0.1, and a save of the settings forgets what was checked.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { createHash, randomBytes } from 'node:crypto';
import { existsSync, readFileSync } from 'node:fs';
import http from 'node:http';
import { makeHome, freePort, startHost, hostBinary } from '../../../host/tests/helpers/host.mjs';
import { createTestNetwork, netnsSkipReason } from '../../../host/tests/helpers/netns.mjs';
import { waitFor } from '../../../host/tests/helpers/wait.mjs';
import { launchBrowser, startTestHost, waitForStartup } from './helpers/browser.mjs';

let browser;
before(async () => {
  browser = await launchBrowser();
});
after(async () => {
  await browser?.close();
});

const openIntegrationCenter = (page) => page.evaluate(() => document.querySelector('[data-action="integrations"]').click());

test('another computer logs in with the station token and gets the application in LAN Mode', { skip: netnsSkipReason() || false }, async () => {
  const lan = createTestNetwork();
  const home = makeHome();
  const port = await freePort();
  const addr = lan.stationAddrs[0];
  home.writeConfig({ port, allow_shack_network: true, bind_address: addr, lan_auth_token: 'shack-42' });
  const host = startHost(home, { binary: 'ip', args: ['netns', 'exec', lan.ns, hostBinary, '--lan-mode'] });
  const page = await browser.newPage();
  try {
    await host.ready;
    assert.ok(host.port, host.stderr);
    await page.goto(`http://${addr}:${port}/`);
    assert.equal(new URL(page.url()).pathname, '/login');
    // A wrong token: the form again, saying why.
    await page.fill('input[name="token"]', 'not-it');
    const [refusal] = await Promise.all([page.waitForNavigation(), page.click('button[type="submit"]')]);
    assert.equal(refusal.status(), 401);
    assert.equal(await page.textContent('[role="alert"]'), 'Invalid station token');
    // The next guess is checked once a second has passed; one sent sooner gets the form back with
    // the wait (429, Retry-After), and the operator sends it again.
    for (let attempt = 0; attempt < 3; attempt += 1) {
      await page.fill('input[name="token"]', 'shack-42');
      const [answer] = await Promise.all([page.waitForNavigation(), page.click('button[type="submit"]')]);
      if (answer.status() !== 429) break;
      assert.match(await page.textContent('[role="alert"]'), /^Too many login attempts; try again in \d s$/);
      await new Promise((r) => setTimeout(r, Number(answer.headers()['retry-after']) * 1000));
    }
    await waitForStartup(page);
    assert.equal(page.url(), `http://${addr}:${port}/?mode=lan`);
    assert.equal(await page.textContent('#footerModeText'), 'Operating Mode: LAN');

    await openIntegrationCenter(page);
    await page.waitForFunction(() => /active at/.test(document.getElementById('lanRemoteStatus').textContent));
    assert.equal(await page.textContent('#lanRemoteStatus'),
      `Authenticated shack-network access is active at http://${addr}:${port}. Local operation remains available on this computer.`);
    assert.equal(await page.inputValue('#bindAdapterSelect'), addr);
    // Chromium logs the refused logins (401, 429); nothing else went wrong.
    assert.deepEqual(page.errors.filter((e) => !/status of (401|429)/.test(e)), []);
  } finally {
    await page.close();
    await host.stop();
    home.cleanup();
    lan.destroy();
  }
});

test('the update card checks, downloads and launches a verified installer; a save forgets the check', async () => {
  const installer = randomBytes(64 * 1024);
  let base = '';
  const server = http.createServer((req, res) => {
    if (req.url === '/manifest.json') {
      res.writeHead(200, { 'Content-Type': 'application/json' });
      const sha256 = createHash('sha256').update(installer).digest('hex');
      res.end(JSON.stringify({ version: '1.4.0', notes: 'Faster scoring', sha256, installer_url: `${base}/setup.deb` }));
    } else {
      res.writeHead(200, { 'Content-Length': installer.length });
      res.end(installer);
    }
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  base = `http://127.0.0.1:${server.address().port}`;
  const app = await startTestHost({ config: { modules: { updates: { enabled: true } }, update_manifest_url: `${base}/manifest.json` } });
  const launched = app.home.fakeProgram('xdg-open');
  const page = await browser.newPage();
  const dialogs = [];
  page.on('dialog', (d) => {
    dialogs.push(d.message());
    d.accept();
  });
  const output = () => page.textContent('#updateOutput');
  const disabled = (id) => page.$eval(id, (b) => b.disabled);
  try {
    await page.goto(app.url);
    await waitForStartup(page);
    await openIntegrationCenter(page);
    await page.click('#checkUpdatesBtn');
    await page.waitForFunction(() => /Update available: Yes/.test(document.getElementById('updateOutput').textContent));
    assert.match(await output(), /^Installed version: 1\.3\.74\nManifest version: 1\.4\.0\nUpdate available: Yes\nNotes: Faster scoring\n/);
    assert.deepEqual([await disabled('#downloadUpdateBtn'), await disabled('#launchUpdateBtn')], [false, true]);

    await page.click('#downloadUpdateBtn');
    await page.waitForFunction(() => !document.getElementById('launchUpdateBtn').disabled);
    assert.match(await output(), /\n\nDownloading and verifying installer…\nVerified download complete\.\nPath: .*ORVEX_Lumivar_Setup_v1\.4\.0\.deb\nSize: 65,536 bytes\n/);
    // The newest lines are in view, not the check's.
    assert.ok(await page.$eval('#updateOutput', (el) => el.scrollTop + el.clientHeight >= el.scrollHeight - 1));

    await page.click('#launchUpdateBtn');
    await page.waitForFunction(() => /Verified installer launched\./.test(document.getElementById('updateOutput').textContent));
    const recorded = () => (existsSync(launched) ? readFileSync(launched, 'utf8') : '');
    await waitFor(() => recorded().endsWith('\n'), 20000, 'xdg-open recording its arguments');
    assert.match(recorded(), /^\/\S+\/ORVEXLumivar\/updates\/ORVEX_Lumivar_Setup_v1\.4\.0\.deb\n$/);
    assert.equal(dialogs.length, 2);

    // A save (here of another manifest address) drops the held check and download: neither button
    // acts on the old manifest.
    await page.fill('#updateManifestUrlInput', `${base}/manifest.json?channel=beta`);
    await page.click('#saveIntegrationBtn');
    await page.waitForFunction(() => /^Saved and applied\.|^SAVE completed/.test(document.getElementById('integrationApplyStatus')?.textContent ?? ''));
    assert.deepEqual([await disabled('#downloadUpdateBtn'), await disabled('#launchUpdateBtn')], [true, true]);
    assert.deepEqual(page.errors, []);
  } finally {
    await page.close();
    await app.stop();
    server.close();
  }
});
