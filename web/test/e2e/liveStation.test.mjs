// The live station as an operator lives it, against the real host and WSJT-X datagrams (the 2.6.1
// capture and Status/Decode messages built in its layout): no confirm boxes, one notice per change that
// Ignore silences, a call and its grid analysed once with the right grid without leaving the operator's
// tab, a new call clearing the previous contact, decode rows that read as decodes, a poll that leaves
// an edited form alone, and an absent GPS port that does not block a save.
import { describe, test, after } from 'node:test';
import assert from 'node:assert/strict';
import { startTestHost, launchBrowser, waitForStartup, seedWorkspace, TEST_SOLAR } from './helpers/browser.mjs';
import { captureDatagrams, freeUDPPort, udpSender } from '../../../host/tests/helpers/udp.mjs';
import { wsjtxDecode, wsjtxStatus } from '../../../host/tests/helpers/wsjtxEncode.mjs';
import { exampleAntennas } from '../../src/antennas/sampleAntennas.js';

const HOME = { label: 'FN42', latitude: 42.5, longitude: -71, grid: 'FN42', source: 'Maidenhead grid center' };
const WAIT = { timeout: 25000 };

async function station(browser, settings, { config = {}, extra = {} } = {}) {
  const wsjtx = await freeUDPPort();
  const generic = await freeUDPPort();
  const server = await startTestHost({
    config: {
      modules: {
        wsjtx: { enabled: true, address: '127.0.0.1', port: wsjtx },
        generic_udp: { enabled: true, address: '127.0.0.1', port: generic },
      },
      ...config,
    },
  });
  const page = await browser.newPage();
  await page.route('**/api/solar**', (route) => route.fulfill({ status: 200, contentType: 'application/json', body: JSON.stringify(TEST_SOLAR) }));
  page.dialogs = [];
  page.on('dialog', async (d) => {
    page.dialogs.push(d.message());
    await d.dismiss();
  });
  await seedWorkspace(page, { settings, antennas: exampleAntennas(), origin: HOME, originInput: 'FN42', ...extra });
  await page.goto(server.url);
  await waitForStartup(page);
  const tx = await udpSender();
  return {
    server,
    page,
    wsjtx: (bytes) => tx.send(bytes, wsjtx),
    generic: (text) => tx.send(Buffer.from(text), generic),
    async close() {
      await tx.close();
      await page.close();
      await server.stop();
    },
  };
}

const value = (page, id) => page.$eval(`#${id}`, (el) => el.value);
const activeTab = (page) => page.evaluate(() => document.body.dataset.activeTab);
const openTab = (page, name) => page.click(`.tabbar .tab[data-tab="${name}"]`);
/** Resolves once the page has read the host's events up to at least `seq`. */
const eventsRead = (page, seq) => page.waitForFunction((n) => window.__lumivarEvents?.cursor >= n, seq, WAIT);
const hostSeq = async (server) => (await (await fetch(`${server.base}/api/events?after=0`)).json()).next;

describe('the live station', () => {
  let browser;
  const open = [];
  after(async () => {
    for (const s of open) await s.close();
    await browser?.close();
  });

  test('a burst of Status messages raises one notice; Ignore sticks for the same call', async () => {
    browser = await launchBrowser();
    const s = await station(browser, { auto_recalculate_external: 'No' }, { extra: { dxCall: 'W1AW', dxCallInput: 'W1AW' } });
    open.push(s);
    await openTab(s.page, 'logbook');
    const status = wsjtxStatus({ dxCall: 'DL1ABC', dxGrid: 'JO62' });
    for (let i = 0; i < 4; i++) await s.wsjtx(status);
    await s.page.waitForSelector('#externalNotice:not([hidden])', WAIT);
    assert.match(await s.page.textContent('#externalNotice'), /DX callsign DL1ABC, DX destination JO62/);
    await s.page.click('#externalNotice [data-notice="ignore"]');
    for (let i = 0; i < 4; i++) await s.wsjtx(status);
    await eventsRead(s.page, await hostSeq(s.server));
    assert.equal(await s.page.isVisible('#externalNotice'), false, 'the same call does not ask again');
    assert.equal(await value(s.page, 'dxCallInput'), 'W1AW');
    // Another call asks again; Accept takes it.
    await s.wsjtx(wsjtxStatus({ dxCall: 'JA1XYZ', dxGrid: 'PM95' }));
    await s.page.waitForSelector('#externalNotice:not([hidden])', WAIT);
    await s.page.click('#externalNotice [data-notice="accept"]');
    await s.page.waitForFunction(() => document.getElementById('destinationInput').value === 'PM95', null, WAIT);
    assert.equal(await value(s.page, 'dxCallInput'), 'JA1XYZ');
    assert.equal(await activeTab(s.page), 'logbook');
    assert.deepEqual(s.page.dialogs, []);
  });

  test('a call then its grid: one analysis with the right grid, on the tab the operator is on', async () => {
    const s = await station(browser, { follow_wsjtx: 'Always follow', auto_recalculate_external: 'Yes' }, {
      extra: { dxCall: 'W1AW', dxCallInput: 'W1AW', destinationInput: 'FN31', recentAnalyses: [] },
    });
    open.push(s);
    await openTab(s.page, 'overview');
    // WSJT-X's capture first (its own call and grid), then a new call and, in the next Status, its grid.
    await s.wsjtx(captureDatagrams().get('0038_Status.bin'));
    await s.page.waitForFunction(() => document.getElementById('destinationInput').value === 'PM95', null, WAIT);
    await s.page.waitForFunction(() => /updated from WSJT-X/.test(document.getElementById('statusText').textContent), null, WAIT);
    await s.wsjtx(wsjtxStatus({ dxCall: 'DL1ABC' }));
    await s.wsjtx(wsjtxStatus({ dxCall: 'DL1ABC', dxGrid: 'JO62' }));
    await s.page.waitForFunction(
      () => JSON.parse(localStorage.getItem('orvex-lumivar-v042'))?.recentAnalyses?.[0]?.call === 'DL1ABC',
      null,
      WAIT,
    );
    const recent = await s.page.evaluate(() => JSON.parse(localStorage.getItem('orvex-lumivar-v042')).recentAnalyses);
    const pairs = recent.map((r) => `${r.call} ${r.grid}`);
    assert.deepEqual([...new Set(pairs)].sort(), ['DL1ABC JO62', 'JA1XYZ PM95'], 'no call analysed against another station’s grid');
    assert.equal(await activeTab(s.page), 'overview');
    assert.match(await s.page.textContent('#resultsLiveNote'), /^Results updated from WSJT-X \/ JTDX \d\d:\d\d:\d\d$/);
    assert.deepEqual(s.page.dialogs, []);
  });

  test('decode rows read as decodes; a new call clears the previous name and QTH', async () => {
    const s = await station(browser, { follow_loggers: 'Always follow' }, { config: { active_logger: 'generic_udp', logger_auto_start: true } });
    open.push(s);
    await s.wsjtx(wsjtxDecode({ message: 'CQ DL1ABC JO62', snr: -12, deltaHz: 1234 }));
    await s.page.waitForFunction(() => /CQ DL1ABC JO62/.test(document.getElementById('integrationEventsTable').textContent), null, WAIT);
    const row = await s.page.textContent('#integrationEventsTable tbody tr');
    assert.match(row, /"message":"CQ DL1ABC JO62","snr_db":-12,"delta_frequency_hz":1234/);

    await s.generic(JSON.stringify({ call: 'PY2XYZ', name: 'Joao', qth: 'Sao Paulo', grid: 'GG66' }));
    await s.page.waitForFunction(() => document.getElementById('logName').value === 'Joao', null, WAIT);
    await s.generic(JSON.stringify({ call: 'OK7MT', band: '20' }));
    await s.page.waitForFunction(() => document.getElementById('logCall').value === 'OK7MT', null, WAIT);
    const host = await (await fetch(`${s.server.base}/api/status`)).json();
    assert.equal(host.logger_contacts.generic_udp.name, undefined);
    assert.equal(host.logger_contacts.generic_udp.qth, undefined);
    // The status poll brings the host's table too: the previous station's fields stay gone.
    await s.page.waitForResponse((r) => r.url().endsWith('/api/status'), WAIT);
    for (const id of ['logName', 'logQTH', 'logGrid']) assert.equal(await value(s.page, id), '', id);
  });

  test('a poll leaves an edited connector form alone; an absent GPS port does not block a save', async () => {
    const s = await station(browser, {});
    open.push(s);
    await openTab(s.page, 'logbook');
    await s.page.selectOption('#logBookSoftware', 'fldigi');
    await s.page.check('#logBookEnabled');
    await s.page.fill('#logBookPort', '7399');
    await s.page.$eval('#logBookPort', (el) => el.blur());
    for (let i = 0; i < 2; i++) await s.page.waitForResponse((r) => r.url().endsWith('/api/status'), WAIT);
    assert.equal(await s.page.isChecked('#logBookEnabled'), true);
    assert.equal(await value(s.page, 'logBookPort'), '7399');
    assert.match(await s.page.textContent('#logBookConnectorOutput'), /Unsaved changes/);

    const reply = await s.page.evaluate(async () => {
      const config = await (await fetch('/api/config')).json();
      const res = await fetch('/api/config', {
        method: 'POST',
        headers: { 'Content-Type': 'application/json' },
        body: JSON.stringify({ ...config, gps_port: '/tmp/lumivar-absent-gps', gps_auto_connect: true, dx_cluster_host: 'node.example' }),
      });
      return { status: res.status, body: await res.json() };
    });
    assert.equal(reply.status, 200);
    assert.match(reply.body.message, /GPS: \/tmp\/lumivar-absent-gps does not exist; the other settings were saved\./);
    const saved = await (await fetch(`${s.server.base}/api/config`)).json();
    assert.equal(saved.dx_cluster_host, 'node.example');
  });
});
