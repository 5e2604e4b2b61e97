// WSJT-X and N1MM+ datagrams through the real host into the page: with the operator's permission the
// DX target moves and the analysis runs again; without it nothing on screen changes. Outside text in
// the events table stays text.
import { describe, test, after } from 'node:test';
import assert from 'node:assert/strict';
import { startTestHost, launchBrowser, waitForStartup, seedWorkspace } from './helpers/browser.mjs';
import { captureDatagrams, freeUDPPort, udpSender } from '../../../host/tests/helpers/udp.mjs';
import { exampleAntennas } from '../../src/antennas/sampleAntennas.js';
import { scaled } from '../../../host/tests/helpers/wait.mjs';

const SOLAR = { f107: 150, kp: 2, ap: 7, source: 'NOAA SWPC observed', timestamp: '2025-06-21T15:00:00Z', forecast: false };
const HOME = { label: 'FN42', latitude: 42.5, longitude: -71, grid: 'FN42', source: 'Maidenhead grid center' };
// Status from the WSJT-X 2.6.1 capture: DX JA1XYZ in PM95, FT8 on 14.074 MHz.
const STATUS = captureDatagrams().get('0038_Status.bin');
const WAIT = { timeout: scaled(25000) };

/** A host listening for WSJT-X and N1MM+, and a page whose workspace holds `settings` and `extra`. */
async function station(browser, settings, extra = {}) {
  const wsjtx = await freeUDPPort();
  const n1mm = await freeUDPPort();
  const server = await startTestHost({
    config: { modules: { wsjtx: { enabled: true, address: '127.0.0.1', port: wsjtx }, n1mm: { enabled: true, address: '127.0.0.1', port: n1mm } } },
  });
  const page = await browser.newPage();
  await page.route('**/api/solar**', (route) => {
    page.solarRequests = (page.solarRequests ?? 0) + 1;
    return route.fulfill({ status: 200, contentType: 'application/json', body: JSON.stringify(SOLAR) });
  });
  page.dialogs = [];
  page.on('dialog', async (d) => {
    page.dialogs.push(d.message());
    await d.accept();
  });
  await seedWorkspace(page, { settings, antennas: exampleAntennas(), origin: HOME, originInput: 'FN42', ...extra });
  await page.goto(server.url);
  await waitForStartup(page);
  const tx = await udpSender();
  return {
    server,
    page,
    wsjtx: (bytes) => tx.send(bytes, wsjtx),
    n1mm: (bytes) => tx.send(bytes, n1mm),
    async close() {
      await tx.close();
      await page.close();
      await server.stop();
    },
  };
}

const value = (page, id) => page.$eval(`#${id}`, (el) => el.value);
const resultRows = (page) => page.$$eval('#resultsBody tr', (rows) => rows.filter((r) => r.cells.length > 3).length);
const eventsText = (page) => page.textContent('#integrationEventsTable');

describe('external updates from station programs', () => {
  let browser;
  const open = [];
  after(async () => {
    for (const s of open) await s.close();
    await browser?.close();
  });

  test('with permission the target moves and the analysis runs again', async () => {
    browser = await launchBrowser();
    const s = await station(browser, { external_input_priority: 'Prefer logger data', auto_recalculate_external: 'Yes' });
    open.push(s);
    assert.equal(await resultRows(s.page), 0);
    await s.wsjtx(STATUS);
    await s.page.waitForFunction(() => document.getElementById('dxCallInput').value === 'JA1XYZ', null, WAIT);
    await s.page.waitForFunction(() => /^Calculated/.test(document.getElementById('statusText').textContent), null, WAIT);
    assert.equal(await value(s.page, 'destinationInput'), 'PM95');
    assert.equal(await value(s.page, 'resultFilterBand'), '20');
    assert.equal(await value(s.page, 'modeSelect'), 'Digital weak-signal');
    assert.ok((await resultRows(s.page)) > 0, 'the analysis ran for the new target');
    assert.ok(s.page.solarRequests > 0);
    const saved = await s.page.evaluate(() => JSON.parse(localStorage.getItem('orvex-lumivar-v042')));
    assert.equal(saved.dxCall, 'JA1XYZ');
    assert.equal(saved.destination.source, 'External logger/digital operating grid');
    assert.match(await eventsText(s.page), /wsjtx.*status.*JA1XYZ/s);
    assert.deepEqual(s.page.dialogs, []);
    assert.deepEqual(s.page.errors, []);
  });

  test('without recalculation the target moves and nothing is calculated', async () => {
    const s = await station(browser, { external_input_priority: 'Prefer logger data', auto_recalculate_external: 'No' });
    open.push(s);
    await s.wsjtx(STATUS);
    await s.page.waitForFunction(() => document.getElementById('dxCallInput').value === 'JA1XYZ', null, WAIT);
    await s.page.waitForFunction(() => /updated call, grid, band, mode\./.test(document.getElementById('statusText').textContent), null, WAIT);
    assert.equal(await s.page.textContent('#statusText'), 'WSJT-X / JTDX updated call, grid, band, mode.');
    assert.equal(await resultRows(s.page), 0);
    assert.equal(s.page.solarRequests ?? 0, 0);
  });

  test('manual inputs only: nothing on screen changes, and outside text stays text', async () => {
    const s = await station(
      browser,
      { external_input_priority: 'Manual inputs only', auto_recalculate_external: 'Yes' },
      { dxCall: 'W1AW', destinationInput: 'JO62' },
    );
    open.push(s);
    await s.wsjtx(STATUS);
    const hostile = Buffer.concat([
      Buffer.from('<contactinfo><call>'),
      Buffer.from('&lt;img src=x onerror="window.pwned=1"&gt;'),
      Buffer.from([0xff]),
      Buffer.from('</call><band>14</band></contactinfo>'),
    ]);
    await s.n1mm(hostile);
    await s.page.waitForFunction(() => /JA1XYZ/.test(document.getElementById('integrationEventsTable').textContent) &&
      /onerror/.test(document.getElementById('integrationEventsTable').textContent), null, WAIT);
    assert.equal(await value(s.page, 'dxCallInput'), 'W1AW');
    assert.equal(await value(s.page, 'destinationInput'), 'JO62');
    assert.equal(await resultRows(s.page), 0);
    const table = await eventsText(s.page);
    assert.ok(table.includes('<img src=x onerror=\\"window.pwned=1\\">\uFFFD'), table);
    assert.equal(await s.page.$('#integrationEventsTable img'), null);
    assert.equal(await s.page.evaluate(() => window.pwned), undefined);
    // Clearing the view empties the table; the host's log is untouched.
    await s.page.evaluate(() => document.getElementById('clearEventViewBtn').click());
    assert.equal(await eventsText(s.page).then((t) => t.includes('No integration events.')), true);
    const status = await (await fetch(`${s.server.base}/api/status`)).json();
    assert.equal(status.logger_contacts.n1mm.band, '14');
    assert.equal(status.logger_contacts.wsjtx.callsign, 'JA1XYZ');
  });
});
