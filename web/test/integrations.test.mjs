// Station events in the page: what an event says (call, grid, band, mode, frequency by unit), what the
// operator's settings let through, what the events table shows, and what the diagnostics file hides.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { bandFromKHz } from '../src/integrations/bandEdges.js';
import { redactCallsigns } from '../src/integrations/diagnostics.js';
import { eventDataForDisplay, integrationEventKey, visibleEvents } from '../src/integrations/eventView.js';
import { integrationEventsHtml } from '../src/integrations/eventsTable.js';
import {
  extractExternalUpdate, mayReplaceExternal, normalizeExternalFrequencyKHz, normalizeExternalMode,
} from '../src/integrations/externalUpdate.js';
import { processExternalIntegrationEvents } from '../src/integrations/applyExternal.js';
import { addEventSourceListener } from '../src/integrations/integrationHooks.js';
import { state } from '../src/state/state.js';

test('frequencies by unit, and by magnitude only without one', () => {
  const cases = [
    [14074000, 'hz', 14074], [7074000, 'hz', 7074], [1840000, 'hz', 1840], [14.074, 'mhz', 14074], ['7074', 'khz', 7074],
    // no unit: hertz, tens of hertz (N1MM+), kilohertz, megahertz, and the gap left as is
    [14074000, '', 14074], [1407400, '', 14074], [7074, '', 7074], [14.074, '', 14074], [500, '', 500],
    ['14.074 MHz', '', 14074], ['', '', 0], [null, '', 0], [-5, '', 0], ['abc', '', 0],
  ];
  for (const [value, unit, khz] of cases) {
    assert.ok(Math.abs(normalizeExternalFrequencyKHz(value, unit) - khz) < 1e-9, `${value} ${unit}`);
  }
  assert.equal(bandFromKHz(14000), '20');
  assert.equal(bandFromKHz(14350), '20');
  assert.equal(bandFromKHz(14351), '');
  assert.equal(bandFromKHz(5357), '60');
});

test('modes as station programs write them', () => {
  const cases = [['FT8', 'Digital weak-signal'], ['ft4', 'Digital weak-signal'], ['PKTUSB DATA', 'Digital weak-signal'],
    ['CW', 'CW'], ['CW-R', 'CW'], ['CWR', ''], ['FM', 'FM'], ['AM', 'AM'], ['TEAM', ''], ['USB', 'SSB'], ['Phone', 'SSB'],
    ['', ''], [null, ''], ['~', '']];
  for (const [text, mode] of cases) assert.equal(normalizeExternalMode(text), mode, String(text));
});

test('an event becomes an update of call, grid, band and mode', () => {
  const cases = [
    ['WSJT-X 20 m without a DX call', { source: 'wsjtx', type: 'status', data: { dx_call: '', mode: 'FT8', dial_frequency_hz: 14074000 } },
      { call: '', grid: '', band: '20', mode: 'Digital weak-signal', frequency_khz: 14074 }],
    // WSJT-X's dial frequency is hertz whatever its size: 40 m must not read as tens of hertz.
    ['WSJT-X 40 m', { source: 'wsjtx', data: { dx_call: 'ja1xyz ', dx_grid: 'pm95', mode: 'FT8', dial_frequency_hz: 7074000 } },
      { call: 'JA1XYZ', grid: 'PM95', band: '40', mode: 'Digital weak-signal', frequency_khz: 7074 }],
    ['WSJT-X QSO logged', { source: 'wsjtx', type: 'qso_logged', data: { dx_call: 'VK2DEF', frequency_hz: 1840000, mode: 'FT8' } },
      { call: 'VK2DEF', band: '160', frequency_khz: 1840 }],
    ['N1MM+ tens of hertz and a band in MHz', { source: 'n1mm', data: { call: 'DL1ABC', rxfreq: '1012000', band: '10', mode: 'CW' } },
      { band: '30', frequency_khz: 10120, mode: 'CW' }],
    ['band text', { source: 'log4om', data: { callsign: 'W1AW', band: '20m' } }, { band: '20', frequency_khz: 0 }],
    ['band outside the list, still a record', { source: 'hrd', data: { band: '2200m' } }, { call: '', band: '' }],
    ['FLDigi reports hertz', { source: 'fldigi', type: 'contact', data: { call: 'G4ABC', frequency: 7070000, modem_name: 'BPSK31' } },
      { band: '40', frequency_khz: 7070, mode: 'Digital weak-signal' }],
    ['generic frequency in MHz by name', { source: 'generic_udp', data: { frequency_mhz: 50.313 } }, { band: '6', frequency_khz: 50313 }],
    ['generic JSON text merged', { source: 'generic_udp', type: 'packet', data: { text: '{"Call":"K1ABC","Grid":"FN42"}' } },
      { call: 'K1ABC', grid: 'FN42' }],
    ['null is no value', { source: 'generic_udp', data: { call: null, callsign: 'N0CALL', grid: null } }, { call: 'N0CALL', grid: '' }],
  ];
  for (const [name, event, want] of cases) {
    const got = extractExternalUpdate(event);
    assert.ok(got, name);
    for (const [k, v] of Object.entries(want)) assert.equal(got[k], v, `${name}: ${k}`);
  }
  for (const event of [
    { source: 'adif_watch', type: 'status', data: { call: 'K1ABC' } },
    { source: 'manual', data: { call: 'K1ABC' } },
    { source: 'dxcluster', type: 'spot', data: { dx_call: 'K1ABC', band: '20' } },
    { source: 'wsjtx', type: 'heartbeat', data: { version: '2.6.1' } },
  ]) assert.equal(extractExternalUpdate(event), null, JSON.stringify(event));
  assert.equal(extractExternalUpdate({ source: 'adif_watch', type: 'record', data: { callsign: 'K1ABC' } }).call, 'K1ABC');
});

test('priorities decide whether a value on screen is replaced', () => {
  const asked = [];
  const ask = (answer) => (text) => (asked.push(text), answer);
  const cases = [
    ['', 'K1ABC', 'Fill blanks only', true], ['W1AW', 'K1ABC', 'Fill blanks only', false],
    ['W1AW', 'K1ABC', 'Prefer logger data', true], ['', 'K1ABC', 'Manual inputs only', false],
    ['k1abc', 'K1ABC', 'Ask before replacing', false], ['W1AW', '', 'Prefer logger data', false],
  ];
  for (const [current, incoming, priority, want] of cases) {
    assert.equal(mayReplaceExternal('DX callsign', current, incoming, priority, ask(true)), want, `${current} ${priority}`);
  }
  assert.equal(asked.length, 0, 'identical values and the non-asking priorities never ask');
  assert.equal(mayReplaceExternal('DX callsign', 'W1AW', 'K1ABC', 'Ask before replacing', ask(false)), false);
  assert.equal(asked[0], 'DX callsign currently contains "W1AW". Replace it with K1ABC from the logger?');
});

test('event keys, display data and the visible list', () => {
  const e = { time: '2024-05-01T18:04:09Z', source: 'wsjtx', type: 'status', data: { dx_call: 'K1ABC', snr: 3 } };
  assert.equal(integrationEventKey(e), 'wsjtx|status|2024-05-01T18:04:09Z|{"dx_call":"K1ABC","snr":3}');
  assert.equal(integrationEventKey({ source: 'n3fjp', raw: '<CMD>' }), 'n3fjp|||<CMD>');
  // Two identical datagrams in one second stay two events once the host numbers them.
  assert.notEqual(integrationEventKey({ ...e, seq: 7 }), integrationEventKey({ ...e, seq: 8 }));
  assert.deepEqual(eventDataForDisplay(e, 'Minimal'), { dx_call: 'K1ABC' });
  assert.deepEqual(eventDataForDisplay({ data: { snr: 3 } }, 'Minimal'), { snr: 3 });
  assert.deepEqual(eventDataForDisplay({ data: { call: null, remote: '127.0.0.1:5' } }, 'Normal'), { remote: '127.0.0.1:5' });
  const events = [
    { time: '2024-05-01T18:00:00Z', n: 1 }, { time: 'not a time', n: 2 }, { time: '2024-05-01T18:10:00Z', n: 3 },
  ];
  assert.deepEqual(visibleEvents(events, Date.parse('2024-05-01T18:05:00Z')).map((x) => x.n), [3, 2]);
  assert.equal(visibleEvents(Array.from({ length: 150 }, (_, n) => ({ n }))).length, 100);
});

test('the events table escapes outside text', () => {
  const html = integrationEventsHtml(
    [{ time: '<b>t</b>', source: 'n1mm', type: 'x"y', data: { call: '<img src=x onerror=alert(1)>\uFFFD' } }], 'Normal');
  assert.ok(!html.includes('<img'), html);
  assert.ok(!html.includes('<b>'), html);
  assert.ok(html.includes('&lt;img src=x onerror=alert(1)&gt;\uFFFD'), html);
  assert.ok(html.includes('x&quot;y'));
  assert.match(integrationEventsHtml([], 'Normal'), /colspan="4">No integration events\./);
});

test('redaction of call-sign-like words', () => {
  const text = '{"dx_call": "VK2DEF/P", "grid": "FN42hn", "time": "18z04", "snr": "-15", "mode": "FT8", "note": "CQ TEST 2024"}';
  assert.equal(
    redactCallsigns(text, 'Yes'),
    '{"dx_call": "[CALLSIGN]", "grid": "[CALLSIGN]", "time": "[CALLSIGN]", "snr": "-15", "mode": "[CALLSIGN]", "note": "CQ TEST 2024"}',
  );
  assert.equal(redactCallsigns(text, 'No'), text);
});

test('each event is handled once, and not again after the view was cleared', async () => {
  const seen = [];
  const remove = addEventSourceListener('dxcluster', (e) => seen.push(e.data.n));
  state.settings = { external_input_priority: 'Prefer logger data', logger_autofill_fields: 'Call and grid only', auto_recalculate_external: 'No' };
  state.externalEventCutoff = Date.parse('2024-05-01T18:00:00Z');
  const now = new Date().toISOString().replace(/\.\d+Z$/, 'Z');
  const poll = [
    { time: '2024-05-01T17:00:00Z', source: 'wsjtx', type: 'status', data: { dx_call: 'OLD1' } },
    { time: now, source: 'dxcluster', type: 'spot', data: { n: 1 } },
    { time: now, source: 'wsjtx', type: 'status', data: { dx_call: 'JA1XYZ', dx_grid: 'PM95' } },
  ];
  await processExternalIntegrationEvents(poll);
  await processExternalIntegrationEvents(poll);
  assert.deepEqual(seen, [1]);
  assert.equal(state.dxCall, 'JA1XYZ', 'history before the page opened is not applied');
  assert.equal(state.destination.grid, 'PM95');
  assert.equal(state.destination.source, 'External logger/digital operating grid');
  state.dxCall = 'W1AW';
  state.integrationIgnoreBefore = Date.now() + 1000;
  state.processedIntegrationEvents = new Set();
  await processExternalIntegrationEvents(poll);
  assert.equal(state.dxCall, 'W1AW', 'a cleared view does not bring old updates back');
  remove();
});
