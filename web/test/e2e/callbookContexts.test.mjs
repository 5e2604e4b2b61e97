// The callbook behind the Log Book and the cluster viewer, in Chromium against the real host with QRZ
// XML and a cluster node as stand-ins on 127.0.0.1: a log book contact's Lookup fills its grid and
// place and Analyze runs on that position; a spot's "Lookup & Analyze" places the spotted station where
// the callbook says it is.
import { describe, test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { startTestHost, launchBrowser, openSeededPage, saveHostConfig, savedWorkspace } from './helpers/browser.mjs';
import { startClusterNode } from '../../../host/tests/helpers/clusterNode.mjs';
import { waitFor, scaled } from '../../../host/tests/helpers/wait.mjs';
import { startStandin } from '../../../host/tests/standins/httpStandin.mjs';
import { QRZ_K1ABC, QRZ_PATH, callbookRoutes, fakeHamQTH, fakeQRZ } from '../../../host/tests/standins/callbookFixtures.mjs';
import { exampleAntennas } from '../../src/antennas/sampleAntennas.js';

const HOME = { label: 'FN42', latitude: 42.5, longitude: -71, grid: 'FN42', source: 'Maidenhead grid center' };
const PROBES = {
  '/connecttest.txt': { type: 'text/plain', body: 'Microsoft Connect Test' },
  '/help/example-domains': { type: 'text/html', body: '<title>Example Domains</title>' },
};
// A second station, far from the first, so each view's analysis shows whose position it took.
const QRZ_VE3XYZ = {
  call: 'VE3XYZ', fname: 'Lee', name: 'Chan', addr2: 'Toronto', state: 'ON', country: 'Canada', grid: 'FN03hq',
  lat: '43.700110', lon: '-79.416300', geoloc: 'user',
};
const WAIT = { timeout: scaled(30000) };

const value = (page, id) => page.$eval(`#${id}`, (el) => el.value);
const text = (page, id) => page.$eval(`#${id}`, (el) => el.textContent);
const waitStatus = (page, pattern) =>
  page.waitForFunction((source) => new RegExp(source).test(document.getElementById('statusText').textContent), pattern.source, WAIT);
const resultCount = (page) => page.$$eval('#resultsBody tr', (rows) => rows.filter((r) => r.cells.length > 3).length);

/** HHMM of the current UTC time, as a node writes it after a spot. */
function nowHHMM() {
  const d = new Date();
  return `${String(d.getUTCHours()).padStart(2, '0')}${String(d.getUTCMinutes()).padStart(2, '0')}`;
}

describe('callbook in the Log Book and the cluster viewer', () => {
  let standin;
  let node;
  let server;
  let browser;
  const lookups = () => standin.requests.filter((r) => r.path === QRZ_PATH && r.url.includes('callsign=')).map((r) => new URL(r.url, 'http://x').searchParams.get('callsign'));

  before(async () => {
    const qrz = fakeQRZ({ records: { K1ABC: QRZ_K1ABC, VE3XYZ: QRZ_VE3XYZ } });
    standin = await startStandin({ ...PROBES, ...callbookRoutes(qrz, fakeHamQTH()) });
    node = await startClusterNode();
    server = await startTestHost({
      config: {
        callsign: 'W9TST',
        dx_cluster_host: '127.0.0.1',
        dx_cluster_port: node.port,
        modules: { qrz: { enabled: true }, dxcluster: { enabled: true } },
        auto_callbook_lookup: true,
        preferred_callbook: 'qrz',
      },
      env: {
        LUMIVAR_QRZ_URL: standin.base, LUMIVAR_HAMQTH_URL: standin.base, LUMIVAR_NCSI_URL: standin.base, LUMIVAR_IANA_URL: standin.base,
        LUMIVAR_TEST_TIMINGS: 'connectivity=2000',
      },
    });
    // The operator's QRZ account, as a save of the settings form gives it (held in memory only).
    assert.equal(await saveHostConfig(server, { qrz_username: 'K1ABC', qrz_password: qrz.password }), 200);
    browser = await launchBrowser();
  });
  after(async () => {
    await browser?.close();
    await server?.stop();
    await node?.close();
    await standin?.close();
  });

  const openPage = () =>
    openSeededPage(browser, server, { antennas: exampleAntennas(), origin: HOME, originInput: 'FN42', settings: { external_input_priority: 'Manual inputs only' } });

  test('a Log Book contact is looked up, and Analyze runs on the position the callbook gave', async () => {
    const page = await openPage();
    await page.click('.tabbar .tab[data-tab="logbook"]');
    await page.fill('#logCall', 'k1abc');
    await page.fill('#logBand', '20');
    await page.click('#logLookupBtn');
    await page.waitForFunction(() => document.getElementById('logGrid').value === 'FN31PR', null, WAIT);
    await waitStatus(page, /^K1ABC grid FN31PR populated from QRZ\.$/);
    assert.deepEqual(
      [await value(page, 'logQTH'), await value(page, 'logState'), await value(page, 'logCountry'), await value(page, 'logBand')],
      ['Hartford', 'CT', 'United States', '20'],
    );
    assert.match(await value(page, 'logName'), /Pat/);
    assert.match(await text(page, 'logContactIntelligence'), /QTHHartford/);

    const asked = lookups().length;
    await page.click('#logAnalyzeBtn');
    await waitStatus(page, /^Analyzed K1ABC from the Log Book\.$/);
    assert.equal(lookups().length, asked, 'the analysis used the looked-up position without asking again');
    const saved = await savedWorkspace(page);
    assert.deepEqual(
      [saved.dxCall, saved.destination.callbook_callsign, saved.destination.grid, saved.destination.latitude, saved.destination.grid_source],
      ['K1ABC', 'K1ABC', 'FN31PR', 41.7637, 'QRZ reported grid'],
    );
    assert.ok((await resultCount(page)) > 0);
    assert.match(await text(page, 'logContactIntelligence'), /Distance\d+ mi/);
    assert.deepEqual(page.dialogs, []);
    assert.deepEqual(page.errors, []);
    await page.close();
  });

  test('"Lookup & Analyze" on a spot without a grid places the station where the callbook says', async () => {
    const page = await openPage();
    await waitFor(() => node.lines.includes('W9TST'), 20000, 'the start-up login at the node');
    node.send(`DX de W3LPL: 14025.0 VE3XYZ CW up 2 ${nowHHMM()}Z\r\n`);
    await page.click('.tabbar .tab[data-tab="cluster"]');
    const row = '#clusterSpotsBody tr[data-id]:has-text("VE3XYZ")';
    await page.waitForSelector(row, WAIT);
    await page.click(row);
    assert.match(await text(page, 'clusterSelectedSummary'), /GridNot supplied/);

    await page.click('#clusterLookupAnalyzeBtn');
    await waitStatus(page, /^Analyzed VE3XYZ/);
    assert.equal(await text(page, 'statusText'), 'Analyzed VE3XYZ from the cluster viewer on 20 m band using User-supplied coordinate.');
    assert.equal(lookups().at(-1), 'VE3XYZ');
    const saved = await savedWorkspace(page);
    assert.deepEqual(
      [saved.dxCall, saved.destination.callbook_callsign, saved.destination.grid, saved.destination.latitude, saved.destination.longitude],
      ['VE3XYZ', 'VE3XYZ', 'FN03HQ', 43.70011, -79.4163],
    );
    assert.ok((await resultCount(page)) > 0);
    await page.click('.tabbar .tab[data-tab="cluster"]');
    const summary = await text(page, 'clusterSelectedSummary');
    assert.match(summary, /GridFN03HQ/);
    assert.match(summary, /Grid sourceQRZ reported grid/);
    assert.match(summary, /LocationToronto, ON, Canada/);
    assert.deepEqual(page.dialogs, []);
    assert.deepEqual(page.errors, []);
    await page.close();
  });
});
