// The log book in the page: one contact shape for every logger, merging live readings without losing
// what a callbook found or carrying a previous station's details over, ADIF import by its own rules,
// the connector badge and write-back gate, and the activity and contact summary tables.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { activityHtml, loggerActivity } from '../src/logbook/activity.js';
import { adifRecordsHtml, importedStatus } from '../src/logbook/adifImport.js';
import { adifModeChoice, adifRecordBand, parseADIF } from '../src/logbook/adifParse.js';
import { setLogBookCallbook } from '../src/logbook/callbookHooks.js';
import { connectorBadge, connectorStatusText, sendAllowed } from '../src/logbook/connectorPanel.js';
import { intelligenceRows, routeMatchesContact } from '../src/logbook/intelligence.js';
import { updateLogBookFromExternal, updateLogBookFromStatus } from '../src/logbook/liveContact.js';
import { mergeLogContact, mergeLoggerLiveContact, normalizeLogContact } from '../src/logbook/logContact.js';
import { state } from '../src/state/state.js';

test('any logger map becomes the same contact', () => {
  const cases = [
    ['N3FJP entry fields', { TXTENTRYCALL: ' k1abc ', txtentrygrid: 'fn42ab', TXTENTRYNAME: ' Bob ', lblband: '20M', lblmode: 'USB' },
      { callsign: 'K1ABC', grid: 'FN42AB', name: 'Bob', band: '20', mode: 'SSB', frequency: 0 }],
    ['FLDigi poll in hertz', { call: 'W1AW', locator: 'FN31', modem_name: 'BPSK31', frequency: 7070000 },
      { callsign: 'W1AW', grid: 'FN31', mode: 'Digital weak-signal', band: '40', frequency: 7.07 }],
    ['WSJT-X dial frequency in hertz, even on 40 m', { dx_call: 'JA1XYZ', dial_frequency_hz: 7074000 }, { band: '40', frequency: 7.074 }],
    ['host contact in MHz', { callsign: 'VK2DEF', frequency: 14.074, band: '' }, { band: '20', frequency: 14.074 }],
    ['a null is no value', { call: null, callsign: 'DL1ABC', name: null, grid: '   ' }, { callsign: 'DL1ABC', name: '', grid: '' }],
    ['coordinates only as numbers', { lat: '52.5', lng: 5 }, { latitude: 52.5, longitude: 5 }],
  ];
  for (const [what, input, expected] of cases) {
    const c = normalizeLogContact(input, what.startsWith('FLDigi') ? 'fldigi' : '');
    for (const [k, v] of Object.entries(expected)) assert.deepEqual(c[k], v, `${what}: ${k}`);
  }
  assert.equal('latitude' in normalizeLogContact({ lat: 'north', lon: 5 }), false);
  assert.equal('latitude' in normalizeLogContact({ lat: '', lon: 5 }), false);
  assert.deepEqual(normalizeLogContact(null).callsign, '');
});

test('merging keeps what the incoming map does not really say', () => {
  const base = { callsign: 'K1ABC', name: 'Bob', frequency: 14.2, grid: 'FN42' };
  assert.deepEqual(mergeLogContact(base, { name: '', grid: null, frequency: 0, qth: ' ', state: 'MA', band: '20' }),
    { callsign: 'K1ABC', name: 'Bob', frequency: 14.2, grid: 'FN42', state: 'MA', band: '20' });
  assert.deepEqual(base, { callsign: 'K1ABC', name: 'Bob', frequency: 14.2, grid: 'FN42' }, 'the base is not changed');
});

test('a live reading keeps a callbook\'s details for the same call and drops them for a new one', () => {
  const enriched = { callsign: 'K1ABC', name: 'Robert Smith', qth: 'Boston', country: 'United States', grid: 'FN42', location_accuracy: 'Grid-level' };
  const same = mergeLoggerLiveContact(enriched, { callsign: 'K1ABC', name: 'Bob', qth: 'Bostn', band: '20m' }, 'K1ABC');
  assert.equal(same.sameCall, true);
  assert.equal(same.contact.name, 'Robert Smith');
  assert.equal(same.contact.qth, 'Boston');
  assert.equal(same.contact.band, '20');
  // Not enriched: the logger's values win.
  assert.equal(mergeLoggerLiveContact(enriched, { callsign: 'K1ABC', name: 'Bob' }, '').contact.name, 'Bob');
  // A reading without a call is the same call.
  assert.equal(mergeLoggerLiveContact(enriched, { band: '40' }, 'K1ABC').contact.callsign, 'K1ABC');
  const next = mergeLoggerLiveContact(enriched, { callsign: 'W1AW', grid: 'FN31' }, 'K1ABC');
  assert.equal(next.sameCall, false);
  assert.equal(next.contact.callsign, 'W1AW');
  assert.ok(!next.contact.name, 'the previous station\'s name does not stick');
  assert.ok(!next.contact.qth);
  assert.ok(!next.contact.location_accuracy);
});

test('the host contact fills the log book once, not before the clear time, and a new call forgets the enrichment', () => {
  let lookups = 0;
  setLogBookCallbook({ needsEnrichment: (c) => !c.qth, autoLookup: async () => { lookups += 1; return null; } });
  Object.assign(state, { activeLogger: 'n3fjp', loggerContact: null, loggerEnrichedCall: '', lastLoggerEventKey: '', loggerContactIgnoreBefore: 0 });
  const status = (contact) => ({ logger_contacts: { n3fjp: contact } });
  updateLogBookFromStatus(status({ callsign: 'K1ABC', grid: 'FN42', updated_at: '2026-01-01T10:00:00Z' }));
  assert.equal(state.loggerContact.callsign, 'K1ABC');
  assert.equal(state.loggerContact.grid_source, 'Logger/digital operating grid');
  assert.equal(lookups, 1);
  // The operator edits; the same reading in the next poll does not undo it.
  state.loggerContact.name = 'typed';
  updateLogBookFromStatus(status({ callsign: 'K1ABC', grid: 'FN42', updated_at: '2026-01-01T10:00:00Z' }));
  assert.equal(state.loggerContact.name, 'typed');

  state.loggerContact = null;
  state.loggerContactIgnoreBefore = Date.parse('2026-01-01T11:00:00Z');
  updateLogBookFromStatus(status({ callsign: 'K1ABC', updated_at: '2026-01-01T10:30:00Z' }));
  assert.equal(state.loggerContact, null, 'older than the clear: ignored');
  updateLogBookFromStatus(status({ callsign: 'K1ABC', updated_at: '2026-01-01T11:00:01Z' }));
  assert.equal(state.loggerContact.callsign, 'K1ABC', 'newer: fills it again');

  state.loggerEnrichedCall = 'K1ABC';
  updateLogBookFromExternal({ source: 'n3fjp', call: 'W1AW', grid: '', band: '40', mode: 'CW', frequency_khz: 7030, event: { data: { txtentrycall: 'w1aw' }, time: '2026-01-01T12:00:00Z' } });
  assert.equal(state.loggerContact.callsign, 'W1AW');
  assert.equal(state.loggerContact.frequency, 7.03);
  assert.equal(state.loggerEnrichedCall, '');
  // Other sources and Manual never touch the contact.
  updateLogBookFromExternal({ source: 'wsjtx', call: 'JA1XYZ', event: {} });
  state.activeLogger = 'manual';
  updateLogBookFromStatus(status({ callsign: 'VK2DEF', updated_at: '2026-01-01T13:00:00Z' }));
  assert.equal(state.loggerContact.callsign, 'W1AW');
  setLogBookCallbook({ needsEnrichment: null, autoLookup: null });
});

test('ADIF import reads records by its own rules', () => {
  const text = 'Header text <ADIF_VER:5>3.1.0 <EOH>\n<CALL:5>K1ABC <GRIDSQUARE:4>FN42 <NAME:0> <MODE:3>FT8 <EOR>\n'
    + '<call:4>W1AW<comment:6>a<b>cd <freq:6:N>14.074 <band:3>20m<nolength>x <eor>\n<CALL:4>DL1A <GRIDSQUARE:4>JO62';
  const records = parseADIF(text);
  assert.equal(records.length, 3);
  assert.deepEqual(records[0], { CALL: 'K1ABC', GRIDSQUARE: 'FN42', NAME: '', MODE: 'FT8' });
  assert.deepEqual(records[1], { CALL: 'W1AW', COMMENT: 'a<b>cd', FREQ: '14.074', BAND: '20m' });
  assert.deepEqual(records[2], { CALL: 'DL1A', GRIDSQUARE: 'JO62' }, 'a trailing record without <EOR> counts');
  // Lengths count characters, not bytes or UTF-16 units.
  assert.deepEqual(parseADIF('<NAME:5>Jürg😀<CALL:2>K1<EOR>'), [{ NAME: 'Jürg😀', CALL: 'K1' }]);
  assert.deepEqual(parseADIF('no records here <EOH>'), []);
  assert.deepEqual(parseADIF(''), []);
  // Stray "<" cost linear time: half a million of them without a ">" are read at once.
  const started = Date.now();
  assert.deepEqual(parseADIF('<'.repeat(250000) + '<a:'.repeat(250000)), []);
  assert.ok(Date.now() - started < 5000);
  assert.deepEqual([['ft8'], ['SSB'], ['DATA'], ['PSK31'], ['']].map(([m]) => adifModeChoice(m)), ['Digital weak-signal', 'SSB', 'Digital weak-signal', '', '']);
  assert.deepEqual([{ BAND: '40M' }, { FREQ: '14.074' }, { FREQ: 'x' }, {}].map(adifRecordBand), ['40', '20', '', '']);
  assert.equal(importedStatus(2, ['DX grid']), 'Imported 2 ADIF record(s); applied DX grid.');
  assert.equal(importedStatus(1, []), 'Imported 1 ADIF record(s); applied no route fields.');
  const html = adifRecordsHtml([{ CALL: '<img src=x onerror=alert(1)>', BAND: '20m' }, { CALL: 'W1AW', BAND: '40m' }], '20');
  assert.doesNotMatch(html, /<img/);
  assert.doesNotMatch(html, /W1AW/, 'filtered by band');
});

test('the badge and the write-back button follow the status words', () => {
  const cases = [
    // [key, status, enabled, badge class, send allowed]
    ['n3fjp', 'connected', true, 'good', true],
    ['n3fjp', 'disconnected', true, 'warn', false],
    ['n3fjp', 'failed: connect 127.0.0.1:1100: Connection refused', true, 'warn', false],
    ['n3fjp', 'stopped', true, 'warn', false],
    ['n3fjp', 'connected', false, 'good', false],
    ['fldigi', 'connected', true, 'good', true],
    ['wsjtx', 'receiving', true, 'good', false],
    ['adif_watch', 'watching', true, 'warn', false],
    ['gridtracker', 'disabled', false, '', false],
  ];
  for (const [key, text, enabled, cls, send] of cases) {
    assert.equal(connectorBadge(key, text, enabled).cls, cls, `${key} ${text}`);
    assert.equal(sendAllowed(key, text, enabled, true), send, `${key} ${text} send`);
  }
  assert.equal(sendAllowed('n3fjp', 'connected', true, false), false, 'no host, no write-back');
  assert.deepEqual(connectorBadge('manual', 'ready', false), { text: 'Manual', cls: 'good' });
  assert.equal(connectorStatusText('n3fjp', { n3fjp: 'connecting' }, true, true), 'connecting');
  assert.equal(connectorStatusText('n3fjp', {}, true, true), 'ready');
  assert.equal(connectorStatusText('n3fjp', {}, false, true), 'disabled');
  assert.equal(connectorStatusText('n3fjp', {}, true, false), 'offline');
});

test('activity lists the selected logger\'s events newest first, escaped and cut', () => {
  const events = [
    { time: '2026-01-01T10:00:00Z', source: 'n3fjp', type: 'readresponse', data: { txtentrycall: 'K1ABC' } },
    { time: '2026-01-01T10:00:05Z', source: 'wsjtx', type: 'status', data: { dx_call: 'JA1XYZ' } },
    { time: 'garbled', source: 'n3fjp', type: 'calltabevent', data: { call: '<b>W1AW</b>', band: '20', text: 'x'.repeat(300) } },
  ];
  const rows = loggerActivity(events, 'n3fjp', Date.parse('2026-01-01T09:00:00Z'));
  assert.deepEqual(rows.map((e) => e.type), ['calltabevent', 'readresponse']);
  assert.deepEqual(loggerActivity(events, 'n3fjp', Date.parse('2026-01-01T10:30:00Z'), Date.parse('2026-01-01T10:20:00Z')), []);
  const html = activityHtml(rows, 'Normal');
  assert.doesNotMatch(html, /<b>/);
  assert.match(html, /2026-01-01 10:00:00/);
  assert.match(html, /20 m/);
  assert.match(html, /…/);
  assert.match(activityHtml([], 'Normal'), /No selected-logger activity\./);
});

test('the contact summary shows the route only when the analysis is about the contact', () => {
  const origin = { latitude: 42.5, longitude: -71, grid: 'FN42' };
  const destination = { latitude: 35.5, longitude: 139, grid: 'PM95' };
  const results = [{ band: '20', antenna: 'Yagi', quality: 'Good', score: 71.6, path_type: 'Short path' }];
  assert.equal(routeMatchesContact({ grid: 'PM95tq' }, destination, ''), true);
  assert.equal(routeMatchesContact({ grid: 'PM96', callsign: 'JA1XYZ' }, destination, 'ja1xyz'), true);
  assert.equal(routeMatchesContact({ grid: 'PM96', callsign: 'JA1XYZ' }, destination, ''), false);
  const rows = Object.fromEntries(intelligenceRows({ callsign: 'JA1XYZ', grid: '' }, { origin, destination, analysisCall: 'JA1XYZ', results }));
  assert.equal(rows.Grid, 'PM95');
  assert.equal(rows.Name, 'No name available');
  assert.match(rows.Distance, /^\d+ mi$/);
  assert.match(rows.Bearing, /^\d+\.\d° [NESW]+$/);
  assert.equal(rows.Best, '20 m · Yagi · Good (72/100)');
  const other = Object.fromEntries(intelligenceRows({ callsign: 'W1AW' }, { origin, destination, analysisCall: 'JA1XYZ', results }));
  assert.equal(other.Distance, undefined);
  assert.equal(other.Grid, '—');
});
