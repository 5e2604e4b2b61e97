// The band-activity list without a page: what a decode says about its sender, events turned into heard
// stations, the rows kept and pruned, worked-before marks, the host's country answers, the country
// centre as the last location fall-back, and the list's ordering and filters.
import { beforeEach, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { heardFromEvents, resetActivityFeed } from '../src/activity/activityFeed.js';
import { resetAlerts, shouldAlert, watchCalls } from '../src/activity/activityAlert.js';
import { MAX_ACTIVITY_ROWS, activityRows, addHeard, clearActivity } from '../src/activity/activityStore.js';
import { deriveRow, rowComparator, rowPasses } from '../src/activity/activityView.js';
import { countryOf, knownCountry, resolveCountries, setCountryFetch } from '../src/activity/countryLookup.js';
import { parseDecodeText } from '../src/activity/decodeText.js';
import { setDxTarget } from '../src/activity/dxTarget.js';
import { buildWorkedIndex, loggedContacts, workedMark } from '../src/activity/workedBefore.js';
import { isApproximate } from '../src/callbook/autoLookup.js';
import { locationFallbackFromAvailableDetails } from '../src/callbook/locationFallback.js';
import { currentNotice, proposalHeld, proposeExternalTarget, resetFollowing, setFollowCommit, setFollowTiming } from '../src/integrations/following.js';
import { bestHeard } from '../src/overview/heardCard.js';
import { state } from '../src/state/state.js';

const NOW = Date.parse('2026-12-18T20:00:00Z');
const at = (s) => new Date(NOW - s * 1000).toISOString();

test('a decode names its sender, its grid when it gives one, and whether it calls CQ', () => {
  const cases = [
    ['CQ DL1ABC JO62', { call: 'DL1ABC', grid: 'JO62', cq: true, to: '' }],
    ['CQ DX VK2DEF QF56', { call: 'VK2DEF', grid: 'QF56', cq: true, to: '' }],
    ['CQ POTA K1ABC', { call: 'K1ABC', grid: '', cq: true, to: '' }],
    ['K1ABC DL1ABC JO62', { call: 'DL1ABC', grid: 'JO62', cq: false, to: 'K1ABC' }],
    ['K1ABC DL1ABC -12', { call: 'DL1ABC', grid: '', cq: false, to: 'K1ABC' }],
    ['K1ABC DL1ABC RR73', { call: 'DL1ABC', grid: '', cq: false, to: 'K1ABC' }], // RR73 is no locator
    ['<K1ABC> VP2E/W1XYZ 73', { call: 'VP2E/W1XYZ', grid: '', cq: false, to: 'K1ABC' }],
    ['cq zs6abc kg33', { call: 'ZS6ABC', grid: 'KG33', cq: true, to: '' }],
  ];
  for (const [text, want] of cases) assert.deepEqual(parseDecodeText(text), want, text);
  for (const text of ['', 'TNX 73 GL', 'CQ', 'HELLO WORLD', 'CQ CQ CQ', null, 'A B C D E F G']) {
    assert.equal(parseDecodeText(text), null, String(text));
  }
});

describe('events to heard stations', () => {
  beforeEach(() => resetActivityFeed());

  const status = (hz, time = at(60)) => ({ time, source: 'wsjtx', type: 'status', data: { id: 'WSJT-X', dial_frequency_hz: hz, mode: 'FT8' } });
  const decode = (message, time, snr = -10) => ({ time, source: 'wsjtx', type: 'decode', data: { id: 'WSJT-X', message, snr_db: snr } });

  test('a decode takes its band from its program\'s last status; each event counts once', () => {
    const events = [decode('CQ DL1ABC JO62', at(30)), status(14074000), decode('CQ VK2DEF QF56', at(10), 3)];
    // In time order the status comes first, so both decodes are on 20 m.
    const heard = heardFromEvents(events, NOW);
    assert.deepEqual(heard.map((h) => [h.call, h.band, h.snr, h.grid]), [['DL1ABC', '20', -10, 'JO62'], ['VK2DEF', '20', 3, 'QF56']]);
    assert.deepEqual(heardFromEvents(events, NOW), []); // the next poll hands the same events again
    const later = heardFromEvents([status(7074000, at(5)), decode('K1ABC ZS6ABC -05', at(2))], NOW);
    assert.deepEqual(later.map((h) => [h.call, h.band, h.cq]), [['ZS6ABC', '40', false]]);
  });

  test('cluster spots become heard stations with their band; other events give nothing', () => {
    const spot = {
      time: at(20), source: 'dxcluster', type: 'spot', raw: 'DX de W3LPL: 21074.0 JA1ABC CQ FT8 1234Z',
      data: { frequency_khz: 21074, dx_call: 'JA1ABC', comment: 'CQ FT8', mode: 'Digital', band: '15' },
    };
    const heard = heardFromEvents([spot, { time: at(1), source: 'n1mm', type: 'contactinfo', data: {} }, { source: 'wsjtx', type: 'decode', data: {} }], NOW);
    assert.deepEqual(heard.map((h) => [h.call, h.band, h.cq, h.source]), [['JA1ABC', '15', true, 'dxcluster']]);
  });
});

describe('rows', () => {
  beforeEach(() => clearActivity());

  test('one row per call and band; the newest hearing wins, a grid once heard stays', () => {
    addHeard([{ call: 'DL1ABC', band: '20', time: NOW - 60000, grid: 'JO62', snr: -10, cq: true, source: 'wsjtx' }], { nowMs: NOW });
    addHeard([{ call: 'DL1ABC', band: '20', time: NOW - 1000, grid: '', snr: -4, cq: false, source: 'wsjtx' }], { nowMs: NOW });
    addHeard([{ call: 'DL1ABC', band: '40', time: NOW - 2000, source: 'wsjtx' }], { nowMs: NOW });
    const rows = activityRows().sort((a, b) => a.key.localeCompare(b.key));
    assert.deepEqual(rows.map((r) => [r.key, r.grid, r.snr, r.cq, r.heard]), [['DL1ABC|20', 'JO62', -4, false, 2], ['DL1ABC|40', '', null, false, 1]]);
  });

  test('rows leave the window and the list stays bounded, the oldest going first', () => {
    addHeard([{ call: 'OLD1', band: '20', time: NOW - 20 * 60000 }, { call: 'EDGE1', band: '20', time: NOW - 14 * 60000 }], { nowMs: NOW });
    assert.deepEqual(activityRows().map((r) => r.call), ['EDGE1']);
    addHeard([{ call: 'K0NEW', band: '20', time: NOW }], { nowMs: NOW + 2 * 60000 });
    assert.deepEqual(activityRows().map((r) => r.call), ['K0NEW']);
    const many = Array.from({ length: MAX_ACTIVITY_ROWS + 10 }, (_, i) => ({ call: `K${i}AA`, band: '20', time: NOW - 60000 + i }));
    addHeard(many, { nowMs: NOW });
    const calls = new Set(activityRows().map((r) => r.call));
    assert.equal(calls.size, MAX_ACTIVITY_ROWS);
    // 5011 rows: the eleven heard longest ago go.
    assert.deepEqual(['K0NEW', 'K0AA', 'K10AA', 'K11AA'].map((c) => calls.has(c)), [true, false, false, true]);
  });
});

test('worked before: new country, new band for that country, a call in the log', () => {
  const contacts = loggedContacts(
    [{ CALL: 'dl2xyz', BAND: '20M' }, { CALL: 'VK3AAA', FREQ: '7.074' }, { CALL: 'NOBAND' }],
    [{ type: 'qso_logged', data: { dx_call: 'JA1ABC', tx_frequency_hz: 21074000 } }, { type: 'decode', data: { dx_call: 'X' } }],
  );
  assert.deepEqual(contacts, [{ call: 'DL2XYZ', band: '20' }, { call: 'VK3AAA', band: '40' }, { call: 'NOBAND', band: '' }, { call: 'JA1ABC', band: '15' }]);
  const entity = { DL2XYZ: 'Germany', DL1ABC: 'Germany', VK3AAA: 'Australia', JA1ABC: 'Japan' };
  const index = buildWorkedIndex(contacts, (c) => entity[c] ?? '');
  const cases = [
    ['DL1ABC', 'Germany', '20', ''],
    ['DL1ABC', 'Germany', '40', 'new-band'],
    ['DL2XYZ', 'Germany', '20', 'worked'],
    ['ZS6ABC', 'South Africa', '20', 'new-country'],
    ['NOBAND', '', '20', 'worked'], // its entity is not known: only the call can be matched
    ['Q1ABC', '', '20', ''],
  ];
  for (const [call, ent, band, want] of cases) assert.equal(workedMark(index, call, ent, band), want, `${call} ${band}`);
});

test('alerts: a new country or a watched call, once per call', () => {
  resetAlerts();
  const watch = watchCalls('vp2e/k1abc, ZS6ABC\n');
  assert.equal(shouldAlert({ call: 'DL1ABC', mark: 'new-country' }, { watch }), true);
  assert.equal(shouldAlert({ call: 'DL1ABC', mark: 'new-country' }, { watch }), false);
  assert.equal(shouldAlert({ call: 'DL2XYZ', mark: 'new-country' }, { newCountry: false, watch }), false);
  assert.equal(shouldAlert({ call: 'VP2E/K1ABC', mark: '' }, { watch }), true);
  assert.equal(shouldAlert({ call: 'K1ABC', mark: 'worked' }, { watch }), false);
});

describe('countries from the host', () => {
  const AUSTRALIA = { found: true, entity: 'Australia', prefix: 'VK', continent: 'OC', cq_zone: 30, itu_zone: 59, latitude: -23.7, longitude: 132.33 };

  test('new calls are asked for in one batch; a failed request leaves them unknown to ask again', async () => {
    const asked = [];
    let fail = false;
    setCountryFetch(async (url, init) => {
      const calls = JSON.parse(init.body).calls;
      asked.push(calls);
      if (fail) throw new Error('host gone');
      return { available: true, results: calls.map((c) => (c.startsWith('VK') ? AUSTRALIA : { call: c, found: false })) };
    });
    await resolveCountries(['vk2def', 'Q1ABC', 'VK2DEF']);
    assert.deepEqual(asked, [['VK2DEF', 'Q1ABC']]);
    assert.equal(knownCountry('VK2DEF').entity, 'Australia');
    assert.equal(knownCountry('Q1ABC'), null);
    await resolveCountries(['VK2DEF']);
    assert.equal(asked.length, 1);
    fail = true;
    assert.equal(await countryOf('VK9XYZ'), null);
    assert.equal(knownCountry('VK9XYZ'), undefined);
    fail = false;
    assert.equal((await countryOf('VK9XYZ')).entity, 'Australia');
  });

  test('a call with nothing else is placed at its country centre, the coarsest grade; any other detail wins', async () => {
    setCountryFetch(async (url, init) => ({ results: JSON.parse(init.body).calls.map(() => AUSTRALIA) }));
    await resolveCountries(['VK2DEF']);
    const placed = locationFallbackFromAvailableDetails({ callsign: 'VK2DEF' });
    assert.equal(placed.location_label, 'Australia (country centre)');
    assert.deepEqual([placed.latitude, placed.longitude, placed.country], [-23.7, 132.33, 'Australia']);
    assert.ok(isApproximate(placed));
    assert.equal(placed.location_confidence, 'Low');
    const withGrid = locationFallbackFromAvailableDetails({ callsign: 'VK2DEF', grid: 'QF56' });
    assert.equal(withGrid.location_accuracy, 'Grid-level');
    // Not asked yet (or no entity): unchanged.
    assert.deepEqual(locationFallbackFromAvailableDetails({ callsign: 'ZS6ABC' }), { callsign: 'ZS6ABC' });
  });

  test('rows get country, bearing and distance from home, and fall back to the country centre', async () => {
    setCountryFetch(async (url, init) => ({ results: JSON.parse(init.body).calls.map(() => AUSTRALIA) }));
    await resolveCountries(['VK2DEF', 'VK6ABC']);
    const origin = { latitude: 41.7, longitude: -72.7 };
    const score = () => 61.6;
    const gridRow = deriveRow({ key: 'a', call: 'VK2DEF', grid: 'QF56', band: '20' }, { origin, score });
    const bare = deriveRow({ key: 'b', call: 'VK6ABC', grid: '', band: '20' }, { origin, score });
    assert.deepEqual([gridRow.entity, gridRow.continent, gridRow.score], ['Australia', 'OC', 62]);
    assert.ok(Math.abs(gridRow.distance - 10100) < 200, String(gridRow.distance));
    assert.ok(bare.distance > 9000 && bare.distance !== gridRow.distance);
    const nowhere = deriveRow({ key: 'c', call: 'VK2DEF', grid: '', band: '20' }, { origin: null, score: () => null });
    assert.deepEqual([nowhere.bearing, nowhere.distance, nowhere.score], [null, null, null]);
  });
});

test('ordering and filters of the list and the overview card', () => {
  const rows = [
    { key: 'A|20', call: 'A', band: '20', continent: 'EU', cq: true, score: 50, last: 3, snr: -5 },
    { key: 'B|20', call: 'B', band: '20', continent: 'OC', cq: false, score: null, last: 9, snr: null },
    { key: 'C|40', call: 'C', band: '40', continent: 'EU', cq: true, score: 80, last: 1, snr: 2 },
  ];
  const order = (key, dir) => [...rows].sort(rowComparator(key, dir)).map((r) => r.call);
  assert.deepEqual(order('score', -1), ['C', 'A', 'B']); // unscored last either way
  assert.deepEqual(order('score', 1), ['A', 'C', 'B']);
  assert.deepEqual(order('last', -1), ['B', 'A', 'C']);
  assert.deepEqual(order('snr', -1), ['C', 'A', 'B']);
  const pass = (f) => rows.filter((r) => rowPasses(r, { band: '', continent: '', cqOnly: false, ...f })).map((r) => r.call);
  assert.deepEqual(pass({ band: '20' }), ['A', 'B']);
  assert.deepEqual(pass({ continent: 'EU', cqOnly: true }), ['A', 'C']);
  assert.deepEqual(bestHeard(rows, 2).map((r) => r.call), ['C', 'A']);
});

test('picking a heard station drops the external proposals still waiting, so they cannot overwrite it', async () => {
  const applied = [];
  setFollowCommit(async (u) => applied.push(u.call));
  setFollowTiming({ settle: 60000 });
  state.settings = { external_input_priority: 'Ask before replacing', logger_autofill_fields: 'Call, grid, band, mode' };
  state.dxCall = 'W1AW';
  try {
    // WSJT-X's call waits for its grid; a logger's full change waits in the notice for an answer.
    const held = proposeExternalTarget('wsjtx', { call: 'JA1XYZ' });
    await proposeExternalTarget('n1mm', { call: 'DL1ABC', grid: 'JO62' });
    assert.ok(proposalHeld('wsjtx'));
    assert.match(currentNotice(), /DL1ABC/);
    assert.equal(await setDxTarget({ call: 'VK2DEF', grid: 'QF56', band: '20' }), true);
    assert.equal(await held, false);
    assert.equal(proposalHeld('wsjtx'), false);
    assert.equal(currentNotice(), '');
    assert.deepEqual([state.dxCall, applied], ['VK2DEF', []]);
  } finally {
    resetFollowing();
    setFollowTiming();
  }
});
