// Callbook lookups as an operator meets them, in a real browser against the real host whose QRZ XML
// and HamQTH are stand-ins on 127.0.0.1: a typed DX call resolves and the analysis uses it; Calculate
// looks a call up first and stops with a clear message when nothing usable comes back; a locator typed
// as authoritative skips the lookup; the callbook panel looks up, tests and shows the accounts.
import { describe, test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { startTestHost, launchBrowser, openSeededPage, saveHostConfig } from './helpers/browser.mjs';
import { startStandin } from '../../../host/tests/standins/httpStandin.mjs';
import { QRZ_K1ABC, QRZ_PATH, callbookRoutes, fakeHamQTH, fakeQRZ } from '../../../host/tests/standins/callbookFixtures.mjs';
import { exampleAntennas } from '../../src/antennas/sampleAntennas.js';
import { scaled } from '../../../host/tests/helpers/wait.mjs';

const HOME = { label: 'FN42', latitude: 42.5, longitude: -71, grid: 'FN42', source: 'Maidenhead grid center' };
const PROBES = {
  '/connecttest.txt': { type: 'text/plain', body: 'Microsoft Connect Test' },
  '/help/example-domains': { type: 'text/html', body: '<title>Example Domains</title>' },
};
const UNRESOLVED =
  'A usable QRZ, HamQTH, city, state/province, or country location could not be populated for K9XYZ. ' +
  'Enter a grid, coordinates, or a more complete location before calculating.';

const status = (page) => page.textContent('#statusText');
const resultRows = (page) => page.$$eval('#resultsBody tr', (rows) => rows.filter((r) => r.cells.length > 3).map((r) => r.textContent));
const qrzLookups = (standin) => standin.requests.filter((r) => r.path === QRZ_PATH && r.url.includes('callsign=')).map((r) => new URL(r.url, 'http://x').searchParams);

async function calculate(page) {
  await page.evaluate(() => {
    document.getElementById('statusText').textContent = '';
  });
  await page.click('#calculateBtn');
  await page.waitForFunction(() => /^Calculat(ed|ion failed)/.test(document.getElementById('statusText').textContent), null, { timeout: scaled(30000) });
}

/** Puts a call into the DX field as typing does, without giving it focus (so no lookup on leaving it). */
async function setCallQuietly(page, call) {
  await page.evaluate((value) => {
    const field = document.getElementById('dxCallInput');
    field.value = value;
    field.dispatchEvent(new Event('input', { bubbles: true }));
  }, call);
}

describe('callbook lookups in the page', () => {
  let standin;
  let server;
  let browser;

  before(async () => {
    const qrz = fakeQRZ({ records: { K1ABC: QRZ_K1ABC } });
    const hamqth = fakeHamQTH();
    standin = await startStandin({ ...PROBES, ...callbookRoutes(qrz, hamqth) });
    const env = { LUMIVAR_QRZ_URL: standin.base, LUMIVAR_HAMQTH_URL: standin.base, LUMIVAR_NCSI_URL: standin.base, LUMIVAR_IANA_URL: standin.base };
    server = await startTestHost({
      env,
      config: { modules: { qrz: { enabled: true }, hamqth: { enabled: true } }, auto_callbook_lookup: true, preferred_callbook: 'qrz' },
    });
    // The operator's credentials, as a save of the settings form gives them (held in memory only).
    const accounts = { qrz_username: 'K1ABC', qrz_password: qrz.password, hamqth_username: 'OK7MT', hamqth_password: hamqth.password };
    assert.equal(await saveHostConfig(server, accounts), 200);
    browser = await launchBrowser();
  });
  after(async () => {
    await browser?.close();
    await server?.stop();
    await standin?.close();
  });

  async function openPage() {
    const page = await openSeededPage(browser, server, { antennas: exampleAntennas(), origin: HOME, originInput: 'FN42' });
    await page.click('.tabbar .tab[data-tab="route"]');
    return page;
  }

  test('a typed DX call resolves through the callbook and the analysis runs on it', async () => {
    const page = await openPage();
    const before = qrzLookups(standin).length;
    await page.fill('#dxCallInput', 'k1abc');
    await page.press('#dxCallInput', 'Tab');
    await page.waitForFunction(() => document.getElementById('statusText').textContent === 'K1ABC grid FN31PR populated from QRZ.');
    assert.match(await page.textContent('#destinationResolved'), /Grid: FN31PR \| Grid source: QRZ reported grid .*User-supplied coordinate; High confidence/);
    assert.equal(await page.inputValue('#resolvedDxGridInput'), 'FN31PR');
    // Leaving the field again with the same call does not ask again.
    await page.focus('#dxCallInput');
    await page.press('#dxCallInput', 'Tab');
    await calculate(page);
    assert.match(await status(page), /^Calculated \d+ antenna\/band\/path possibilities\.$/);
    assert.ok((await resultRows(page)).length > 0);
    const lookups = qrzLookups(standin).slice(before);
    assert.deepEqual(lookups.map((q) => q.get('callsign')), ['K1ABC'], 'one lookup: the calculation used the resolved call');
    const saved = await page.evaluate(() => JSON.parse(localStorage.getItem('orvex-lumivar-v042')));
    assert.deepEqual([saved.dxCall, saved.destination.callbook_callsign, saved.destination.grid], ['K1ABC', 'K1ABC', 'FN31PR']);
    assert.deepEqual(page.dialogs, []);
    assert.deepEqual(page.errors, []);
    await page.close();
  });

  test('Calculate looks a call up first, and stops with the reason when nothing usable comes back', async () => {
    const page = await openPage();
    const before = qrzLookups(standin).length;
    await setCallQuietly(page, 'K1ABC');
    await calculate(page);
    assert.match(await status(page), /^Calculated/);
    const first = qrzLookups(standin).slice(before);
    assert.deepEqual(first.map((q) => [q.get('callsign')]), [['K1ABC']]);
    const shown = await resultRows(page);
    assert.ok(shown.length > 0);

    await setCallQuietly(page, 'K9XYZ');
    await calculate(page);
    assert.equal(await status(page), 'Calculation failed.');
    assert.deepEqual(page.dialogs, [`Calculation could not be completed:\n\n${UNRESOLVED}`]);
    assert.deepEqual(await resultRows(page), shown, 'the results shown before stay');
    assert.deepEqual(qrzLookups(standin).slice(before).map((q) => q.get('callsign')), ['K1ABC', 'K9XYZ']);
    // The browser notes the host's 502 for the failed lookup; nothing else went wrong.
    assert.deepEqual(page.errors.filter((e) => !/status of 502/.test(e)), []);
    await page.close();
  });

  test('a locator typed as authoritative skips the lookup', async () => {
    const page = await openPage();
    await page.click('.tabbar .tab[data-tab="overview"]');
    const before = standin.requests.length;
    await page.fill('#quickCallInput', 'K9XYZ');
    await page.fill('#quickLocatorInput', 'JO22');
    await page.click('#quickAnalyzeBtn');
    await page.waitForFunction(() => /^Calculat(ed|ion failed)/.test(document.getElementById('statusText').textContent));
    assert.match(await status(page), /^Calculated/);
    assert.deepEqual(standin.requests.slice(before).filter((r) => r.path === QRZ_PATH || r.path === '/xml.php'), []);
    const saved = await page.evaluate(() => JSON.parse(localStorage.getItem('orvex-lumivar-v042')));
    assert.deepEqual([saved.dxCall, saved.destination.grid, saved.destination.callbook_callsign], ['K9XYZ', 'JO22', undefined]);
    assert.deepEqual(page.dialogs, []);
    await page.close();
  });

  test('the callbook panel looks a portable call up, tests a login and shows the accounts as text', async () => {
    const page = await openPage();
    await page.click('.menu[data-menu="options"] .menu-title');
    await page.click('.menu[data-menu="options"] .menu-list >> text="Integration Center…"');
    await page.fill('#callbookCall', 'dl/k1abc/p');
    await page.click('#callbookLookupBtn');
    await page.waitForFunction(() => document.getElementById('callbookOutput').textContent.startsWith('{'));
    const reply = JSON.parse(await page.textContent('#callbookOutput'));
    assert.deepEqual([reply.requested_callsign, reply.lookup_callsign, reply.portable_fallback_used], ['DL/K1ABC/P', 'K1ABC', true]);
    assert.equal(await page.inputValue('#dxCallInput'), 'DL/K1ABC/P', 'the call asked about becomes the DX call');

    await page.click('#testQrzLoginBtn');
    await page.waitForFunction(() => document.getElementById('statusText').textContent === 'QRZ XML login test passed.');
    await page.waitForFunction(() => /Connected: Yes/.test(document.getElementById('qrzStatusOutput').textContent));
    const qrzText = await page.textContent('#qrzStatusOutput');
    assert.match(qrzText, /^QRZ XML\nConnected: Yes\nAccount: K1ABC\nStatus: Authenticated\nSubscription: Wed Jan 1 12:34:03 2025/);
    assert.ok(!qrzText.includes('hunter2'));
    await page.click('#clearCallbookSessionsBtn');
    await page.waitForFunction(() => document.getElementById('statusText').textContent === 'Callbook sessions cleared. The next lookup will reconnect.');
    assert.match(await page.textContent('#qrzStatusOutput'), /Connected: No[\s\S]*Message: Session cleared by operator/);
    assert.deepEqual(page.errors, []);
    await page.close();
  });
});
