// The Integration Center's settings form and the connectivity line in a real browser, against the real
// host whose outside services are stand-ins on 127.0.0.1: the form loads, refuses what must not be
// sent, saves and applies; NOAA's values reach the solar panel; the line follows the stand-in away
// and back.
import { describe, test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { startTestHost, launchBrowser, waitForStartup } from './helpers/browser.mjs';
import { startStandin } from '../../../host/tests/standins/httpStandin.mjs';
import { noaaRoutes } from '../../../host/tests/standins/noaaFixtures.mjs';

const PROBES = {
  '/connecttest.txt': { type: 'text/plain', body: 'Microsoft Connect Test' },
  '/help/example-domains': { type: 'text/html', body: '<title>Example Domains</title>' },
};

/** One stand-in plays NCSI, IANA and NOAA; the host's services point at it. */
async function servicesStandin() {
  const standin = await startStandin({ ...PROBES, ...noaaRoutes() });
  const env = { LUMIVAR_NCSI_URL: standin.base, LUMIVAR_IANA_URL: standin.base, LUMIVAR_NOAA_URL: standin.base };
  return { standin, env };
}

async function openIntegrations(page, url) {
  page.dialogs = [];
  page.on('dialog', (d) => {
    page.dialogs.push(d.message());
    d.accept();
  });
  await page.goto(url);
  await waitForStartup(page);
  await page.click('.menu[data-menu="options"] .menu-title');
  await page.click('.menu[data-menu="options"] .menu-list >> text="Integration Center…"');
}

const line = (page) => page.textContent('#internetConnectionStatus');
const waitForLine = (page, pattern) =>
  page.waitForFunction((p) => new RegExp(p).test(document.getElementById('internetConnectionStatus').textContent), pattern.source);

describe('settings form', () => {
  let services;
  let server;
  let browser;

  before(async () => {
    services = await servicesStandin();
    server = await startTestHost({
      env: services.env,
      config: { callsign: 'K1ABC', lan_auth_token: 'station-secret', modules: { wsjtx: { enabled: false, address: '127.0.0.1', port: 2237 } } },
    });
    browser = await launchBrowser();
  });
  after(async () => {
    await browser?.close();
    await server?.stop();
    await services?.standin.close();
  });

  test('loads, refuses what must not be sent, saves and applies', async () => {
    const page = await browser.newPage();
    await openIntegrations(page, server.url);
    assert.equal(await page.textContent('#integrationModeBadge'), 'Integration Mode');
    assert.equal(await line(page), 'Local only — no internet services are enabled.');
    assert.equal(await page.inputValue('#integrationCallsignInput'), 'K1ABC');
    assert.equal(await page.inputValue('#lanAuthTokenInput'), '', 'the stored token never reaches the page');
    assert.equal(await page.textContent('#integrationApplyStatus'), 'No unapplied changes.');
    assert.equal(await page.isDisabled('#saveIntegrationBtn'), true);

    // Editing makes the form dirty; Reset brings back the saved values.
    await page.fill('#integrationCallsignInput', 'W1AW');
    assert.equal(await page.textContent('#integrationApplyStatus'), 'Unsaved changes. Press SAVE to save, apply, and fetch enabled services.');
    await page.click('#resetIntegrationBtn');
    assert.equal(await page.inputValue('#integrationCallsignInput'), 'K1ABC');
    assert.equal(await page.textContent('#integrationApplyStatus'), 'Unsaved changes discarded.');

    // Checks before anything is sent.
    let posts = 0;
    page.on('request', (r) => {
      if (r.url().endsWith('/api/config') && r.method() === 'POST') posts++;
    });
    await page.fill('#bindAddressInput', '0.0.0.0');
    await page.click('#saveIntegrationBtn');
    await page.fill('#bindAddressInput', '127.0.0.1');
    await page.check('#allowShackNetworkInput');
    await page.click('#saveIntegrationBtn');
    await page.fill('#bindAddressInput', '192.168.1.20');
    await page.check('#clearLanTokenInput');
    await page.click('#saveIntegrationBtn');
    assert.deepEqual(page.dialogs.splice(0), [
      'All-interface binding is not allowed. Choose 127.0.0.1 for local use or a specific shack-network adapter address.',
      'Select a specific active shack-network adapter before enabling remote access.',
      'Enter a station access token before enabling shack-network access.',
    ]);
    assert.equal(posts, 0);

    // A valid form: NOAA switched on, saved, applied — the probes answer and NOAA's values arrive.
    await page.click('#resetIntegrationBtn');
    await page.fill('#integrationGridInput', 'fn31pr');
    await page.check('#moduleEnabled_noaa');
    await page.click('#saveIntegrationBtn');
    await page.waitForFunction(() => document.getElementById('integrationApplyStatus').textContent === 'Saved and applied.');
    assert.equal(posts, 1);
    // The start-up's status refresh ends with the evidence line.
    assert.equal(await line(page), 'Online — current internet reachability verified.');
    assert.equal(await page.getAttribute('#statusInternetLight', 'data-state'), 'on');
    assert.match(await page.textContent('#statusText'), /^Configuration saved and enabled services were applied immediately\.\nConnectivity and enabled-service state refreshed\.$/);
    await page.click('.tabbar .tab[data-tab="conditions"]');
    assert.equal(await page.textContent('#solarF107'), '152');
    assert.match(await page.textContent('#solarSource'), /^NOAA SWPC \d\d:\d\d UTC/);
    assert.match(await page.getAttribute('#solarSource', 'title'), /^NOAA SWPC observed data \+ daily observed SSN — /);
    assert.equal(await page.textContent('#v120HeaderSsn'), '121');

    const saved = await (await fetch(`${server.base}/api/config`)).json();
    assert.deepEqual([saved.modules.noaa.enabled, saved.grid, saved.callsign, saved.lan_auth_token_saved], [true, 'FN31PR', 'K1ABC', true]);
    assert.equal(saved.modules.wsjtx.port, 2237);
    assert.deepEqual(page.errors, []);
    await page.close();
  });
});

describe('connectivity line', () => {
  let services;
  let server;
  let browser;

  before(async () => {
    services = await servicesStandin();
    server = await startTestHost({ env: services.env, config: { modules: { noaa: { enabled: true } } } });
    browser = await launchBrowser();
  });
  after(async () => {
    await browser?.close();
    await server?.stop();
    await services?.standin.close().catch(() => {});
  });

  test('follows the stand-in away and back', async () => {
    const page = await browser.newPage();
    await openIntegrations(page, server.url);
    assert.equal(await line(page), 'Online — current internet reachability verified.');
    assert.equal(await page.textContent('#statusText'), 'Enabled online services are ready.');

    // Gone: the next 10-second check finds every probe failing.
    await services.standin.close();
    await waitForLine(page, /^Offline — Connectivity check: .+; IANA HTTPS: .+; NOAA SWPC: .+\.$/);
    assert.equal(await page.getAttribute('#statusInternetLight', 'data-state'), 'off');
    assert.equal(await page.getAttribute('#internetConnectionStatus', 'class'), 'connection-line bad');

    // Back: the browser's "online" signal asks again at once.
    await services.standin.reopen();
    await page.evaluate(() => window.dispatchEvent(new Event('online')));
    await waitForLine(page, /^Online — Connectivity check responded in \d+ ms\.$/);
    assert.equal(await page.getAttribute('#statusInternetLight', 'data-state'), 'on');

    // The browser's own "offline" signal needs no probe.
    await page.evaluate(() => window.dispatchEvent(new Event('offline')));
    assert.equal(await line(page), 'Offline — the browser reports no network access.');
    assert.deepEqual(page.errors, []);
    await page.close();
  });
});
