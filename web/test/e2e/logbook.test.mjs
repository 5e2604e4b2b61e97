// The Log Book through the real host: an ADIF file sets the route and lists its records (a file without
// records is refused and the list stays), and with N3FJP (a stand-in speaking its TCP API) as the
// selected logger the contact fills itself, is analysed, and a call and grid go back to the logger.
import { describe, test, after } from 'node:test';
import assert from 'node:assert/strict';
import { startTestHost, launchBrowser, openSeededPage } from './helpers/browser.mjs';
import { startN3FJPStandIn } from '../../../host/tests/helpers/n3fjpStandIn.mjs';
import { exampleAntennas } from '../../src/antennas/sampleAntennas.js';
import { scaled } from '../../../host/tests/helpers/wait.mjs';

const HOME = { label: 'FN42', latitude: 42.5, longitude: -71, grid: 'FN42', source: 'Maidenhead grid center' };
const WAIT = { timeout: scaled(25000) };
const LOG = '<ADIF_VER:5>3.1.0 <PROGRAMID:6>WSJT-X <EOH>\n'
  + '<CALL:5>K1ABC <GRIDSQUARE:4>FN31 <MODE:2>CW <BAND:3>40m <QSO_DATE:8>20261216 <TIME_ON:6>101500 <EOR>\n'
  + '<CALL:6>JA1XYZ <GRIDSQUARE:4>PM95 <MY_GRIDSQUARE:6>FN42hn <MODE:3>FT8 <BAND:3>20m <FREQ:9>14.074000 <NAME:4>Taro <EOR>\n';

async function openPage(browser, server, extra = {}) {
  const page = await openSeededPage(browser, server, { antennas: exampleAntennas(), ...extra });
  await page.click('.tabbar .tab[data-tab="logbook"]');
  return page;
}

const value = (page, id) => page.$eval(`#${id}`, (el) => el.value);
const text = (page, id) => page.$eval(`#${id}`, (el) => el.textContent);
const recordRows = (page) => page.$$eval('#adifRecordsTable tbody tr', (rows) => rows.filter((r) => !r.classList.contains('empty-row')).length);
const status = (page) => text(page, 'statusText');

describe('log book', () => {
  let browser;
  const cleanups = [];
  after(async () => {
    for (const fn of cleanups.reverse()) await fn();
    await browser?.close();
  });

  test('an ADIF file sets the route and lists its records; a file without records changes nothing', async () => {
    browser ??= await launchBrowser();
    const server = await startTestHost();
    cleanups.push(() => server.stop());
    const page = await openPage(browser, server);
    await page.setInputFiles('#adifImportInput', { name: 'wsjtx_log.adi', mimeType: 'text/plain', buffer: Buffer.from(LOG) });
    await page.waitForFunction(() => /^Imported 2 ADIF record/.test(document.getElementById('statusText').textContent), null, WAIT);
    assert.equal(await status(page), 'Imported 2 ADIF record(s); applied origin grid and DX grid.');
    assert.equal((await value(page, 'originInput')).toUpperCase(), 'FN42HN');
    assert.equal(await value(page, 'modeSelect'), 'Digital weak-signal');
    assert.equal(await page.evaluate(() => document.getElementById('destinationResolved').textContent.includes('PM95')), true);
    assert.equal(await recordRows(page), 2);
    assert.equal(await value(page, 'adifImportInput'), '');
    await page.selectOption('#logBookFilterBand', '40');
    assert.equal(await recordRows(page), 1);
    await page.click('#adifRecordsTable [data-adif-record]');
    assert.equal(await value(page, 'logCall'), 'K1ABC');
    assert.equal(await value(page, 'logBand'), '40');
    await page.selectOption('#logBookFilterBand', '');

    const refused = page.waitForEvent('dialog', WAIT);
    await page.setInputFiles('#adifImportInput', { name: 'empty.adi', mimeType: 'text/plain', buffer: Buffer.from('Exported log <EOH>\n') });
    await refused;
    await page.waitForFunction(() => document.getElementById('adifImportInput').value === '', null, WAIT);
    assert.deepEqual(page.dialogs, ['ADIF import failed: No ADIF records found.']);
    assert.equal(await recordRows(page), 2, 'the records already there stay');
    assert.equal((await value(page, 'originInput')).toUpperCase(), 'FN42HN');
    assert.deepEqual(page.errors, []);
  });

  test('N3FJP fills the contact, the contact is analysed, and a call goes back to N3FJP', async () => {
    browser ??= await launchBrowser();
    const n3fjp = await startN3FJPStandIn({ TXTENTRYCALL: 'JA1XYZ', TXTENTRYGRID: 'PM95', TXTENTRYNAME: 'Taro' });
    cleanups.push(() => n3fjp.close());
    const server = await startTestHost({
      config: { active_logger: 'n3fjp', logger_auto_start: true, modules: { n3fjp: { enabled: true, address: '127.0.0.1', port: n3fjp.port } } },
    });
    cleanups.push(() => server.stop());
    const page = await openPage(browser, server, { origin: HOME, originInput: 'FN42', settings: { auto_recalculate_external: 'No' } });
    assert.ok(n3fjp.commands.some((c) => c === '<CMD><SETUPDATESTATE><VALUE>TRUE</VALUE></CMD>'), 'the host subscribed');

    await page.waitForFunction(() => document.getElementById('logCall').value === 'JA1XYZ', null, WAIT);
    assert.equal(await value(page, 'logBookSoftware'), 'n3fjp');
    assert.equal(await value(page, 'logGrid'), 'PM95');
    assert.equal(await value(page, 'logName'), 'Taro');
    assert.equal(await value(page, 'logBand'), '20');
    await page.waitForFunction(() => document.getElementById('logBookStatusBadge').textContent === 'connected', null, WAIT);
    assert.match(await page.getAttribute('#logBookStatusBadge', 'class'), /good/);
    assert.match(await text(page, 'logBookActivityTable'), /readresponse.*JA1XYZ/s);

    await page.click('#logAnalyzeBtn');
    await page.waitForFunction(() => document.getElementById('statusText').textContent === 'Analyzed JA1XYZ from the Log Book.', null, WAIT);
    assert.equal(await page.isVisible('#tab-logbook'), true);
    assert.equal(await value(page, 'dxCallInput'), 'JA1XYZ');
    assert.ok((await page.$$eval('#resultsBody tr', (rows) => rows.filter((r) => r.cells.length > 3).length)) > 0);
    assert.match(await text(page, 'logContactIntelligence'), /Distance\d+ mi/);

    await page.fill('#logCall', 'w1aw');
    await page.fill('#logGrid', 'fn31');
    assert.equal(await value(page, 'logCall'), 'W1AW');
    await page.click('#logSendBtn');
    await page.waitForFunction(() => document.getElementById('statusText').textContent === 'Call/Grid sent to N3FJP.', null, WAIT);
    assert.deepEqual(page.dialogs, ['Send W1AW FN31 to N3FJP?']);
    assert.deepEqual(n3fjp.updates, [{ control: 'TXTENTRYCALL', value: 'W1AW' }, { control: 'TXTENTRYGRID', value: 'FN31' }]);
    assert.ok(n3fjp.commands.includes('<CMD><ACTION><VALUE>CALLTAB</VALUE></CMD>'));
    assert.deepEqual(page.errors, []);
  });
});
