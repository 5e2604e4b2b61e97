// The cluster viewer in Chromium against the real host and a cluster node stand-in on 127.0.0.1: the
// start-up connect, spots in the table, the filters, a burst of WSJT-X datagrams that pushes every spot
// out of the host's status window, a command, "analyse" (never from the spotter's grid; the call's
// country centre when the spot has nothing else) and disconnect.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { startTestHost, launchBrowser, openSeededPage, waitForStartup } from './helpers/browser.mjs';
import { benchCall, statusWithSpots } from './helpers/clusterStatus.mjs';
import { startClusterNode } from '../../../host/tests/helpers/clusterNode.mjs';
import { captureDatagrams, freeUDPPort, udpSender } from '../../../host/tests/helpers/udp.mjs';
import { startStandin } from '../../../host/tests/standins/httpStandin.mjs';
import { waitFor, scaled } from '../../../host/tests/helpers/wait.mjs';
import { exampleAntennas } from '../../src/antennas/sampleAntennas.js';

const HOME = { label: 'FN42', latitude: 42.5, longitude: -71, grid: 'FN42', source: 'Maidenhead grid center' };
const BERLIN = { label: 'JO62', latitude: 52.5, longitude: 13, grid: 'JO62', source: 'Maidenhead grid center' };
const HEARTBEAT = captureDatagrams().get('0001_Heartbeat.bin');
const WAIT = { timeout: scaled(30000) };

/** HHMM of the current UTC time, as a node writes it after a spot. */
function nowHHMM() {
  const d = new Date();
  return `${String(d.getUTCHours()).padStart(2, '0')}${String(d.getUTCMinutes()).padStart(2, '0')}`;
}

const rows = (page) => page.$$eval('#clusterSpotsBody tr[data-id]', (trs) => trs.map((tr) => tr.cells[4].textContent));
const waitRows = (page, n) => page.waitForFunction((count) => document.querySelectorAll('#clusterSpotsBody tr[data-id]').length === count, n, WAIT);
const value = (page, id) => page.$eval(`#${id}`, (el) => el.value);

test('cluster viewer: spots, filters, a burst of other events, commands and analysis', async () => {
  const node = await startClusterNode();
  const probes = await startStandin({
    '/connecttest.txt': { type: 'text/plain', body: 'Microsoft Connect Test' },
    '/help/example-domains': { type: 'text/html', body: '<html><title>Example Domains</title></html>' },
  });
  const wsjtx = await freeUDPPort();
  const server = await startTestHost({
    config: {
      callsign: 'K1ABC',
      dx_cluster_host: '127.0.0.1',
      dx_cluster_port: node.port,
      modules: { dxcluster: { enabled: true }, wsjtx: { enabled: true, address: '127.0.0.1', port: wsjtx } },
    },
    env: { LUMIVAR_NCSI_URL: probes.base, LUMIVAR_IANA_URL: probes.base, LUMIVAR_TEST_TIMINGS: 'connectivity=2000' },
  });
  const browser = await launchBrowser();
  const tx = await udpSender();
  try {
    const page = await openSeededPage(browser, server, {
      settings: { external_input_priority: 'Manual inputs only' },
      antennas: exampleAntennas(),
      origin: HOME,
      originInput: 'FN42',
      destination: BERLIN,
      destinationInput: 'JO62',
      dxCall: 'DL1ABC',
    });

    // The start-up connects the enabled cluster once the internet answers: the node sees the login.
    await waitFor(() => node.lines.includes('K1ABC'), 20000, 'the start-up login');
    const t = nowHHMM();
    node.send(
      'Hello K1ABC, this is the test node\r\n' +
        `DX de W3LPL: 14074.0 JA1ABC FT8 -12 dB ${t}Z FN20\r\n` +
        `DX de K1TTT: 7025.0 VK9XX up 2 CW ${t}Z\r\n` +
        `DX de SP9HVV: 50313.0 EA8DBM JO90<ES>IL18 FT8 ${t}Z\r\n` +
        `DX de <b>DL1X</b>: 14205.0 PY2XX <img src=x onerror="window.pwned=1"> ${t}Z\r\n`,
    );
    await page.click('.tabbar .tab[data-tab="cluster"]');
    await waitRows(page, 4);
    assert.deepEqual(await rows(page), ['PY2XX', 'EA8DBM', 'VK9XX', 'JA1ABC']);
    await page.waitForFunction(() => document.getElementById('clusterStatusBadge').textContent === 'Operational', null, WAIT);
    assert.match(await page.textContent('#clusterRawConsole'), /Hello K1ABC, this is the test node/);
    assert.equal(await value(page, 'clusterViewerHost'), '127.0.0.1');
    assert.equal(await page.$('#clusterSpotsBody img'), null);
    assert.match(await page.textContent('#clusterSpotsBody'), /<img src=x onerror="window.pwned=1">/);

    // Filters.
    await page.selectOption('#clusterFilterBand', '20');
    assert.deepEqual(await rows(page), ['PY2XX', 'JA1ABC']);
    await page.selectOption('#clusterFilterMode', 'Digital');
    assert.deepEqual(await rows(page), ['JA1ABC']);
    await page.selectOption('#clusterFilterBand', '');
    await page.selectOption('#clusterFilterMode', '');
    await page.fill('#clusterFilterText', 'sp9');
    assert.deepEqual(await rows(page), ['EA8DBM']);
    await page.fill('#clusterFilterText', '');
    assert.equal(await page.textContent('#clusterSpotCount'), '4 spots');

    // A command to the node, shown in the console. The redraws after it leave a connection field the
    // operator typed into since the last connect.
    await page.fill('#clusterViewerLogin', 'K1ABC/P');
    await page.fill('#clusterCommandInput', 'sh/dx 5');
    await page.press('#clusterCommandInput', 'Enter');
    await waitFor(() => node.lines.includes('sh/dx 5'), 20000, 'the command at the node');
    await page.waitForFunction(() => document.getElementById('clusterRawConsole').textContent.includes('> sh/dx 5'), null, WAIT);
    assert.equal(await value(page, 'clusterViewerLogin'), 'K1ABC/P');
    assert.equal(await value(page, 'clusterViewerHost'), '127.0.0.1');

    // A busy station program: 300 datagrams leave no cluster event in the host's status window.
    for (let i = 0; i < 300; i++) await tx.send(HEARTBEAT, wsjtx);
    await waitFor(
      async () => {
        const status = await (await fetch(`${server.base}/api/status`)).json();
        return status.events.length > 0 && status.events.every((e) => e.source === 'wsjtx');
      },
      20000,
      'the burst to fill the status window',
    );
    await page.waitForFunction(() => !document.getElementById('integrationEventsTable').textContent.includes('dxcluster'), null, WAIT);
    assert.deepEqual(await rows(page), ['PY2XX', 'EA8DBM', 'VK9XX', 'JA1ABC']);
    assert.match(await page.textContent('#clusterRawConsole'), /Hello K1ABC/);

    // The grid after the time is the spotter's: analysing that spot never goes there. With no callbook
    // and no grid of its own, the spot is analysed at its country's centre.
    await page.click('#clusterSpotsBody tr:has-text("JA1ABC")');
    assert.match(await page.textContent('#clusterSelectedSummary'), /Spotter's grid\s*FN20/);
    await page.click('#clusterAnalyzeBtn');
    await page.waitForFunction(() => /^Analyzed JA1ABC/.test(document.getElementById('statusText').textContent), null, WAIT);
    assert.deepEqual(page.dialogs, []);
    const japan = (await page.evaluate(() => JSON.parse(localStorage.getItem('orvex-lumivar-v042')))).destination;
    assert.deepEqual([japan.label, japan.grid.slice(0, 4)], ['Japan (country centre)', 'PM96']);
    await page.click('.tabbar .tab[data-tab="cluster"]');

    // The 6 m spot names the DX's locator after the propagation mode: a double click analyses it. With
    // no callbook switched on, the look-up falls back to that grid and names the place nearest to it.
    await page.dblclick('#clusterSpotsBody tr:has-text("EA8DBM")');
    await page.waitForFunction(() => /^Analyzed EA8DBM/.test(document.getElementById('statusText').textContent), null, WAIT);
    assert.equal(
      await page.textContent('#statusText'),
      'Analyzed EA8DBM from the cluster viewer on 6 m band using Grid-level.',
    );
    assert.equal(await value(page, 'destinationInput'), 'IL18');
    assert.equal(await value(page, 'dxCallInput'), 'EA8DBM');
    assert.equal(await value(page, 'modeSelect'), 'Digital weak-signal');
    assert.equal(await value(page, 'resultFilterBand'), '6');
    const results = await page.$$eval('#resultsBody tr', (trs) => trs.filter((r) => r.cells.length > 3).map((r) => r.cells[1].textContent));
    assert.ok(results.length > 0 && results.every((band) => band === '6 m'), results.join());
    const saved = await page.evaluate(() => JSON.parse(localStorage.getItem('orvex-lumivar-v042')));
    assert.deepEqual([saved.dxCall, saved.destination.grid, saved.destination.source], ['EA8DBM', 'IL18', 'Operating/callbook grid']);
    assert.equal(saved.settings.cluster_evidence, 'Moderate');

    // Disconnect from the viewer.
    await page.click('.tabbar .tab[data-tab="cluster"]');
    await page.click('#clusterViewerDisconnectBtn');
    await waitFor(() => node.ended, 20000, 'the node to see the session end');
    await page.waitForFunction(() => document.getElementById('clusterStatusBadge').textContent === 'Ready', null, WAIT);
    assert.equal(await page.evaluate(() => window.pwned), undefined);
    assert.deepEqual(page.dialogs, []);
    assert.deepEqual(page.errors, []);
  } finally {
    await tx.close();
    await browser.close();
    await server.stop();
    await node.close();
    await probes.close();
  }
});

test('a long list draws the rows in view and follows the scroll', async () => {
  const server = await startTestHost();
  const browser = await launchBrowser();
  try {
    const page = await browser.newPage();
    const reply = JSON.stringify(statusWithSpots(600, Date.now()));
    await page.route('**/api/status', (route) => route.fulfill({ status: 200, contentType: 'application/json', body: reply }));
    await page.goto(server.url);
    await waitForStartup(page);
    await page.click('.tabbar .tab[data-tab="cluster"]');
    await page.waitForFunction(() => document.getElementById('clusterSpotCount').textContent === '600 spots', null, WAIT);
    const drawn = await rows(page);
    assert.equal(drawn[0], benchCall(0));
    assert.ok(drawn.length < 100, `${drawn.length} rows drawn`);
    // UTC, frequency, band and the log-book mark read whole at 1024 px and wider; the comment gives way.
    for (const width of [1440, 1024]) {
      await page.setViewportSize({ width, height: 768 });
      const clipped = await page.$eval('#clusterSpotsBody tr[data-id] ', (tr) =>
        [0, 2, 3, 5].filter((i) => tr.cells[i].scrollWidth > tr.cells[i].clientWidth).map((i) => tr.cells[i].textContent));
      assert.deepEqual(clipped, [], `clipped at ${width} px`);
    }

    // Scrolled to the end, the oldest spots are drawn where the operator looks, and can be picked.
    await page.$eval('#clusterSpotsWrap', (wrap) => (wrap.scrollTop = wrap.scrollHeight));
    const last = benchCall(599);
    await page.waitForFunction((call) => [...document.querySelectorAll('#clusterSpotsBody tr[data-id]')].some((tr) => tr.cells[4].textContent === call), last, WAIT);
    const row = page.locator(`#clusterSpotsBody tr[data-id]:has(td:text-is("${last}"))`);
    const [rowBox, wrapBox] = [await row.boundingBox(), await page.locator('#clusterSpotsWrap').boundingBox()];
    assert.ok(rowBox.y >= wrapBox.y && rowBox.y + rowBox.height <= wrapBox.y + wrapBox.height + 1, JSON.stringify({ rowBox, wrapBox }));
    await row.click();
    assert.equal(await page.textContent('#clusterSelectedSummary .big-call'), last);
    assert.deepEqual(page.errors, []);
  } finally {
    await browser.close();
    await server.stop();
  }
});

test('cluster viewer: a dropped node is redialled, with the attempt and the reason shown, until it returns', async () => {
  let node = await startClusterNode();
  const port = node.port;
  const probes = await startStandin({
    '/connecttest.txt': { type: 'text/plain', body: 'Microsoft Connect Test' },
    '/help/example-domains': { type: 'text/html', body: '<html><title>Example Domains</title></html>' },
  });
  const server = await startTestHost({
    config: { callsign: 'K1ABC', dx_cluster_host: '127.0.0.1', dx_cluster_port: port, modules: { dxcluster: { enabled: true } } },
    env: {
      LUMIVAR_NCSI_URL: probes.base,
      LUMIVAR_IANA_URL: probes.base,
      LUMIVAR_TEST_TIMINGS: 'connectivity=2000,cluster_redial=300,cluster_redial_max=600',
    },
  });
  const browser = await launchBrowser();
  try {
    const page = await openSeededPage(browser, server, {});
    await waitFor(() => node.lines.includes('K1ABC'), 20000, 'the start-up login');
    await page.click('.tabbar .tab[data-tab="cluster"]');
    const badge = () => page.textContent('#clusterStatusBadge');
    await page.waitForFunction(() => document.getElementById('clusterStatusBadge').textContent === 'Connected', null, WAIT);

    // The node goes away: the badge counts the redials and says why the session ended.
    await node.close();
    await page.waitForFunction(() => /^Reconnecting \(attempt [2-9]\d*\)$/.test(document.getElementById('clusterStatusBadge').textContent), null, WAIT);
    assert.match(await page.textContent('#clusterLastError'), /^Last error: .+/);
    assert.equal(await page.isVisible('#clusterLastError'), true);

    // Back on the same port: the next redial logs in again without the operator pressing anything.
    node = await startClusterNode({ port });
    await waitFor(() => node.lines.includes('K1ABC'), 20000, 'the redial login');
    await page.waitForFunction(() => document.getElementById('clusterStatusBadge').textContent === 'Connected', null, WAIT);
    assert.equal(await page.isVisible('#clusterLastError'), false);
    assert.equal(await badge(), 'Connected');
    assert.deepEqual(page.errors, []);
    await page.close();
  } finally {
    await browser.close();
    await server.stop();
    await probes.close();
    await node.close();
  }
});
