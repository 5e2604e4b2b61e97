// The GPS panel in a real browser against the real host, with a pseudo-terminal receiver: list the
// ports, detect and connect, watch the fix (brought by the page's five-second status poll) move
// "Your QTH" while the saved workspace keeps the home station, lock the position, restore home, and
// save the receiver settings with the settings form.
import { describe, test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync } from 'node:fs';
import path from 'node:path';
import { makeHome, freePort, startHost } from '../../../host/tests/helpers/host.mjs';
import { startReceiver } from '../../../host/tests/helpers/receiver.mjs';
import { launchBrowser, waitForStartup } from './helpers/browser.mjs';

async function statusIs(page, text) {
  await page.waitForFunction((t) => document.getElementById('statusText').textContent === t, text);
}

async function textIs(page, selector, text) {
  await page.waitForFunction(([s, t]) => document.querySelector(s)?.textContent === t, [selector, text]);
}

describe('GPS panel with a receiver on a pseudo-terminal', () => {
  let home;
  let host;
  let receiver;
  let browser;
  let page;
  let byID;

  before(async () => {
    home = makeHome();
    const devices = path.join(home.root, 'dev');
    mkdirSync(path.join(devices, 'serial', 'by-id'), { recursive: true });
    byID = path.join(devices, 'serial', 'by-id', 'usb-Test_GNSS_Receiver-if00');
    receiver = await startReceiver(byID, { lat: 48.1173, lon: 11.516667 });
    home.writeConfig({ port: await freePort() });
    host = startHost(home, { env: { LUMIVAR_TEST_SERIAL_ROOT: devices } });
    await host.ready;
    assert.ok(host.url, host.stderr);
    browser = await launchBrowser();
    page = await browser.newPage();
    page.on('dialog', (d) => {
      page.errors.push(`unexpected dialog: ${d.message()}`);
      d.dismiss();
    });
    await page.goto(host.url);
    await waitForStartup(page);
    // A home station first, as an operator has one before going portable.
    await page.click('.tabbar .tab[data-tab="route"]');
    await page.fill('#originInput', 'FN31PR');
    await page.click('#resolveOriginBtn');
    await statusIs(page, 'Location resolved.');
    await page.evaluate(() => document.querySelector('[data-action="gps-portable"]').click());
    await page.waitForSelector('#gpsPortSelect', { state: 'visible' });
  });
  after(async () => {
    await browser?.close();
    await host?.stop();
    await receiver?.stop();
    home?.cleanup();
  });

  test('the port list names the receiver by its stable name; detection finds it; nothing is connected yet', async () => {
    await page.click('#gpsRefreshPortsBtn');
    await statusIs(page, 'Found 1 serial port(s).');
    assert.deepEqual(await page.$$eval('#gpsPortSelect option', (o) => o.map((x) => x.value)), [byID]);
    assert.equal(await page.textContent('#gpsBadge'), 'Disconnected');
    assert.equal(await page.isDisabled('#gpsDisconnectBtn'), true);
    assert.equal(await page.isDisabled('#gpsUseFixBtn'), true);
    assert.equal(await page.isChecked('#gpsAutoApply'), true);

    await page.selectOption('#gpsBaudSelect', '19200');
    await page.click('#gpsDetectBtn');
    await statusIs(page, `Detected an NMEA receiver on ${byID} at 19200 baud.`);
    assert.equal(await page.inputValue('#gpsPortSelect'), byID);
    assert.equal(await page.inputValue('#gpsBaudSelect'), '19200');
    assert.equal(await page.isDisabled('#gpsDetectBtn'), false);
  });

  test('connecting brings the fix in and moves Your QTH; the saved workspace keeps the home station', async () => {
    await page.selectOption('#gpsBaudSelect', '9600');
    await page.click('#gpsConnectBtn');
    await textIs(page, '#gpsBadge', 'GPS active');
    await page.waitForFunction(() => document.getElementById('originInput').value === 'JN58SC');
    assert.equal(await page.textContent('#gpsGrid'), 'JN58SC');
    assert.equal(await page.textContent('#gpsCoordinates'), '48.11730, 11.51667');
    assert.equal(await page.textContent('#gpsQuality'), 'Standard GPS fix');
    assert.equal(await page.textContent('#gpsDimension'), '3D');
    assert.equal(await page.textContent('#gpsAccuracy'), '±4.0 m reported accuracy');
    assert.equal(await page.textContent('#gpsStatusLine'), 'Fresh position is available.');
    assert.equal(await page.textContent('#statusGpsText'), 'JN58SC');
    assert.equal(await page.isDisabled('#gpsConnectBtn'), true);

    const saved = await page.evaluate(() => JSON.parse(localStorage.getItem('orvex-lumivar-v042')));
    assert.equal(saved.originInput, 'FN31PR');
    assert.equal(saved.origin.grid, 'FN31PR');
  });

  test('a locked position stays put while the receiver moves; unlocking lets the fix in again', async () => {
    await page.click('#gpsLockBtn');
    await statusIs(page, 'Portable GPS position locked.');
    assert.equal(await page.textContent('#gpsLockBtn'), 'Unlock Position');
    receiver.command('position 51.5072 -0.1276');
    await textIs(page, '#gpsGrid', 'IO91WM');
    assert.equal(await page.inputValue('#originInput'), 'JN58SC');

    await page.click('#gpsLockBtn');
    await page.waitForFunction(() => document.getElementById('originInput').value === 'IO91WM');
  });

  test('restoring home brings the home station back and locks GPS movement', async () => {
    await page.click('#gpsRestoreHomeBtn');
    await statusIs(page, 'Saved home QTH restored and GPS movement locked.');
    assert.equal(await page.inputValue('#originInput'), 'FN31PR');
    assert.equal(await page.textContent('#gpsLockBtn'), 'Unlock Position');
    assert.equal(await page.textContent('#statusGpsText'), 'Inactive');
    assert.equal(await page.isDisabled('#gpsRestoreHomeBtn'), true);

    await page.click('#gpsDisconnectBtn');
    await statusIs(page, 'GPS disconnected.');
    await textIs(page, '#gpsBadge', 'Disconnected');
    assert.deepEqual(page.errors, []);
  });

  test('Save GPS Settings sends the whole form; the host connects the receiver; a reload shows the saved settings', async () => {
    // An unsaved edit in the Integration Center goes with the GPS settings.
    await page.click('.menu[data-menu="options"] .menu-title');
    await page.click('.menu[data-menu="options"] .menu-list >> text="Integration Center…"');
    await page.fill('#integrationCallsignInput', 'K1ABC');
    await page.evaluate(() => document.querySelector('[data-action="gps-portable"]').click());
    await page.selectOption('#gpsPortSelect', byID);
    await page.selectOption('#gpsBaudSelect', '9600');
    await page.check('#gpsAutoConnect');
    await page.fill('#gpsStaleSeconds', '20');
    await page.click('#gpsSaveSettingsBtn');
    await statusIs(page, 'Configuration saved and enabled services were applied immediately.');
    await textIs(page, '#gpsBadge', 'GPS active');
    assert.equal(await page.textContent('#integrationApplyStatus'), 'No unapplied changes.');

    const saved = await page.evaluate(() => fetch('/api/config').then((r) => r.json()));
    assert.deepEqual(
      [saved.gps_port, saved.gps_baud, saved.gps_auto_connect, saved.gps_stale_seconds, saved.callsign],
      [byID, 9600, true, 20, 'K1ABC'],
    );

    await page.reload();
    await waitForStartup(page);
    assert.equal(await page.inputValue('#gpsPortSelect'), byID);
    assert.equal(await page.inputValue('#gpsBaudSelect'), '9600');
    assert.equal(await page.isChecked('#gpsAutoConnect'), true);
    assert.equal(await page.inputValue('#gpsStaleSeconds'), '20');
    assert.deepEqual(page.errors, []);
  });
});
