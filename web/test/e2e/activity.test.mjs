// The band-activity list in Chromium against the real host and its country file: the real WSJT-X 2.6.1
// capture replayed into the host's listener puts every CQ caller in the list with its country, a click
// makes one the DX target, and the overview's card shows them. Without any callbook, "Analyze Spot"
// analyses a spot that carries no location at its country's centre, and the spot shows its country.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync } from 'node:fs';
import { launchBrowser, openSeededPage, startTestHost } from './helpers/browser.mjs';
import { startClusterNode } from '../../../host/tests/helpers/clusterNode.mjs';
import { captureDatagrams, freeUDPPort, udpSender } from '../../../host/tests/helpers/udp.mjs';
import { wsjtxDecode, wsjtxStatus } from '../../../host/tests/helpers/wsjtxEncode.mjs';
import { startStandin } from '../../../host/tests/standins/httpStandin.mjs';
import { waitFor } from '../../../host/tests/helpers/wait.mjs';
import { exampleAntennas } from '../../src/antennas/sampleAntennas.js';

const HOME = { label: 'FN42', latitude: 42.5, longitude: -71, grid: 'FN42', source: 'Maidenhead grid center' };
const WAIT = { timeout: 30000 };
const HAVE_COUNTRIES = existsSync('/usr/share/hamradio-files/cty.dat');

const activityRows = (page) =>
  page.$$eval('#activityRows tr[data-key]', (trs) => trs.map((tr) => [...tr.cells].slice(0, 5).map((td) => td.textContent.trim())));

test('the replayed WSJT-X capture fills the activity list; a click makes a CQ caller the DX target', { skip: !HAVE_COUNTRIES && 'hamradio-files is not installed' }, async () => {
  const port = await freeUDPPort();
  const server = await startTestHost({ config: { modules: { wsjtx: { enabled: true, address: '127.0.0.1', port } } } });
  const browser = await launchBrowser();
  const tx = await udpSender();
  try {
    const page = await openSeededPage(browser, server, {
      settings: { external_input_priority: 'Manual inputs only' },
      antennas: exampleAntennas(),
      origin: HOME,
      originInput: 'FN42',
    });
    page.errors = [];
    page.on('pageerror', (err) => page.errors.push(String(err)));
    const received = [...captureDatagrams()].filter(([name]) => /^\d+_[A-Za-z]+\.bin$/.test(name));
    for (const [, bytes] of received) await tx.send(bytes, port);

    await page.click('.tabbar .tab[data-tab="activity"]');
    await page.waitForFunction(() => document.querySelectorAll('#activityRows tr[data-key]').length === 5, null, WAIT);
    await page.check('#activityCqOnly');
    const cq = (await activityRows(page)).map((cells) => [cells[0], cells[1], cells[2], cells[3], cells[4]]).sort();
    assert.deepEqual(cq, [
      ['DL1ABC CQ', 'Fed. Rep. of Germany', 'EU', 'JO62', '20 m'],
      ['JA1XYZ CQ', 'Japan', 'AS', 'PM95', '20 m'],
      ['VK2DEF CQ', 'Australia', 'OC', 'QF56', '20 m'],
    ]);
    await page.selectOption('#activityFilterContinent', 'OC');
    assert.deepEqual((await activityRows(page)).map((c) => c[0]), ['VK2DEF CQ']);

    // Sorted by SNR, later decodes change their rows in place and move them; a new band is a new row.
    await page.selectOption('#activityFilterContinent', '');
    await page.uncheck('#activityCqOnly');
    await page.click('#activityHead th[data-sort="snr"]');
    const snrOrder = async () => (await page.$$eval('#activityRows tr[data-key]', (trs) => trs.map((tr) => `${tr.cells[0].textContent.split(' ')[0]} ${tr.cells[5].textContent}`)));
    const before = await snrOrder();
    assert.deepEqual(before.map((r) => Number(r.split(' ')[1])), [...before.map((r) => Number(r.split(' ')[1]))].sort((a, b) => b - a));
    await tx.send(wsjtxDecode({ message: 'CQ JA1XYZ PM95', snr: 12 }), port);
    await page.waitForFunction(() => document.querySelector('#activityRows tr[data-key]')?.cells[5].textContent === '+12', null, WAIT);
    await tx.send(wsjtxStatus({ dialHz: 7074000 }), port);
    await tx.send(wsjtxDecode({ message: 'CQ DL1ABC JO62', snr: -20 }), port);
    await page.waitForFunction(() => document.querySelectorAll('#activityRows tr[data-key]').length === 6, null, WAIT);
    const after = await snrOrder();
    assert.equal(after[0], 'JA1XYZ +12');
    assert.equal(after.at(-1), 'DL1ABC -20');
    assert.deepEqual(await page.$$eval('#activityRows tr[data-key="DL1ABC|40"], #activityRows tr[data-key="DL1ABC|20"]', (trs) => trs.length), 2);

    await page.click('#activityRows tr:has-text("VK2DEF")');
    await page.waitForFunction(() => document.getElementById('dxCallInput').value === 'VK2DEF', null, WAIT);
    await page.waitForFunction(() => /^Calculated/.test(document.getElementById('statusText').textContent), null, WAIT);
    assert.equal(await page.$eval('#destinationInput', (el) => el.value), 'QF56');
    assert.equal(await page.$eval('#resultFilterBand', (el) => el.value), '20');

    // Scores came with the home station and antennas; the overview's card lists the best of them.
    await page.click('.tabbar .tab[data-tab="overview"]');
    await page.waitForFunction(() => document.querySelectorAll('#overviewHeardList .heard-item').length === 5, null, WAIT);
    const scores = await page.$$eval('#overviewHeardList .heard-score', (els) => els.map((el) => Number(el.textContent)));
    assert.deepEqual(scores, [...scores].sort((a, b) => b - a));
    assert.match(await page.textContent('#overviewHeardList'), /DL1ABC CQ\d+Fed\. Rep\. of Germany · 20 m · -7 dB/);
    assert.deepEqual(page.errors, []);
  } finally {
    await tx.close();
    await browser.close();
    await server.stop();
  }
});

test('with no callbook, Analyze Spot places a spot without a location at its country centre', { skip: !HAVE_COUNTRIES && 'hamradio-files is not installed' }, async () => {
  const node = await startClusterNode();
  const probes = await startStandin({
    '/connecttest.txt': { type: 'text/plain', body: 'Microsoft Connect Test' },
    '/help/example-domains': { type: 'text/html', body: '<html><title>Example Domains</title></html>' },
  });
  const server = await startTestHost({
    config: { callsign: 'K1ABC', dx_cluster_host: '127.0.0.1', dx_cluster_port: node.port, modules: { dxcluster: { enabled: true } } },
    env: { LUMIVAR_NCSI_URL: probes.base, LUMIVAR_IANA_URL: probes.base, LUMIVAR_TEST_TIMINGS: 'connectivity=2000' },
  });
  const browser = await launchBrowser();
  try {
    const page = await openSeededPage(browser, server, { antennas: exampleAntennas(), origin: HOME, originInput: 'FN42' });
    await waitFor(() => node.lines.includes('K1ABC'), 20000, 'the start-up login');
    const d = new Date();
    const hhmm = `${String(d.getUTCHours()).padStart(2, '0')}${String(d.getUTCMinutes()).padStart(2, '0')}`;
    node.send(`Hello K1ABC\r\nDX de W3LPL: 14205.0 ZS6ABC up 5 SSB ${hhmm}Z\r\n`);
    await page.click('.tabbar .tab[data-tab="cluster"]');
    await page.waitForFunction(() => document.querySelectorAll('#clusterSpotsBody tr[data-id]').length === 1, null, WAIT);
    // An empty log book: the spot's row says its country is a new one.
    await page.waitForFunction(() => document.querySelector('#clusterSpotsBody tr[data-id] .mark')?.textContent === 'New country', null, WAIT);
    await page.dblclick('#clusterSpotsBody tr:has-text("ZS6ABC")');
    await page.waitForFunction(() => /^Analyzed ZS6ABC/.test(document.getElementById('statusText').textContent), null, WAIT);
    assert.deepEqual(page.dialogs, []);
    assert.equal(await page.$eval('#dxCallInput', (el) => el.value), 'ZS6ABC');
    await page.click('.tabbar .tab[data-tab="cluster"]');
    assert.match(await page.textContent('#clusterSelectedSummary'), /CountrySouth Africa \(AF, CQ 38\) · New country/);
    const saved = await page.evaluate(() => JSON.parse(localStorage.getItem('orvex-lumivar-v042')));
    assert.equal(saved.destination.label, 'South Africa (country centre)');
    assert.match(saved.destination.location_accuracy, /^Country-level/);
    assert.ok(Math.abs(saved.destination.latitude + 29.07) < 0.01 && Math.abs(saved.destination.longitude - 22.63) < 0.01);
  } finally {
    await browser.close();
    await server.stop();
    await probes.close();
    await node.close();
  }
});
