// The callbook wired into the log book and the cluster viewer, against a stubbed host: a reply fills
// the log book entry through the log book's own merge rule and the selected spot in place, an answer
// that arrives for a station no longer shown is dropped, a grid the callbook found is never passed
// back as a live operating grid, and without a callbook both contexts fall back to their own details.
import { afterEach, beforeEach, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { clusterCallLookup, clusterLocationFallback } from '../src/cluster/clusterHooks.js';
import { forgetClusterSpots, takeClusterEvent, updateClusterSpotsFromEvents } from '../src/cluster/clusterStore.js';
import { autoLookupLogBookCall } from '../src/logbook/callbookHooks.js';
import { lookupLogBookContact } from '../src/logbook/contactActions.js';
import { updateLogBookFromStatus } from '../src/logbook/liveContact.js';
import { wireCallbookContexts } from '../src/shell/callbookContexts.js';
import { readPageMode } from '../src/shell/pageMode.js';
import { state } from '../src/state/state.js';

// The page elements these paths read and write, as plain objects; any other id is absent.
const FIELDS = [
  'logCall', 'logGrid', 'logName', 'logQTH', 'logState', 'logCountry', 'logBand', 'logMode', 'logFrequency', 'logRST', 'logNotes',
  'logCallbookService', 'statusText', 'calculateBtn', 'dxCallInput', 'callbookCall',
];
const elements = new Map();
const element = (id) => {
  if (!elements.has(id)) elements.set(id, { id, value: '', textContent: '', disabled: false });
  return elements.get(id);
};
globalThis.document = { getElementById: (id) => (FIELDS.includes(id) ? element(id) : null) };
const field = (id) => element(id).value;
const statusText = () => element('statusText').textContent;

// Places the offline fall-backs may name.
const RECORDS = [
  ['Hartford', 'Hartford', 'US', 'United States', 'Connecticut', 'CT', 41.76371, -72.68509, 121054, 'hartford', 'connecticut|ct', 'united states|usa|us'],
  ['Amsterdam', 'Amsterdam', 'NL', 'Netherlands', 'North Holland', '07', 52.37403, 4.88969, 741636, 'amsterdam', 'north holland|07', 'netherlands|nl|nld'],
  ['Toronto', 'Toronto', 'CA', 'Canada', 'Ontario', '08', 43.70011, -79.4163, 2600000, 'toronto', 'ontario|08|on', 'canada|ca|can'],
];

const QRZ_REPLY = {
  service: 'QRZ', callsign: 'K1ABC', name: 'Pat Smith', qth: 'Hartford', city: 'Hartford', state: 'CT', country: 'United States',
  grid: 'FN31PR', latitude: '41.7637', longitude: '-72.6851', location_accuracy: 'User-supplied coordinate', location_confidence: 'High',
  location_source: 'QRZ User-supplied coordinate', retrieved_at: '2024-05-01T12:00:00Z', requested_callsign: 'K1ABC', lookup_callsign: 'K1ABC',
  portable_fallback_used: false,
};
const NOT_FOUND = { status: 502, body: 'QRZ: Not found: K1ABC; HAMQTH: Callsign not found\n' };

/** Answers every callbook request with `answer()` (a body, or {status, body}); counts them. */
function stubHost(answer) {
  const calls = [];
  globalThis.fetch = async (url) => {
    const u = new URL(String(url), 'http://host');
    calls.push({ service: u.searchParams.get('service'), call: u.searchParams.get('call'), fresh: u.searchParams.get('fresh') });
    const r = await answer(u);
    const status = r.status ?? 200;
    return new Response(status === 200 ? JSON.stringify(r.body ?? r) : r.body, { status });
  };
  return calls;
}

/** A fetch that waits for release(); the reply is QRZ_REPLY. */
function gatedHost() {
  let release;
  const gate = new Promise((resolve) => (release = resolve));
  const calls = stubHost(async () => {
    await gate;
    return QRZ_REPLY;
  });
  return { calls, release };
}

const NOW = Date.now();
/** A spot event as the host writes it, `minutesAgo` old. */
function spotEvent(call, minutesAgo, data = {}) {
  const time = new Date(NOW - minutesAgo * 60000).toISOString();
  const line = `DX de W3LPL: 14025.0 ${call} CW ${time.slice(11, 13)}${time.slice(14, 16)}Z`;
  return { time, source: 'dxcluster', type: 'spot', raw: line, data: { frequency_khz: 14025, dx_call: call, spotter: 'W3LPL', mode: 'CW', band: '20', spot_time: time, line, ...data } };
}

/** Puts spots in the viewer as a poll does and selects the one for `call`. */
function showSpots(events, call) {
  for (const event of events) takeClusterEvent(event);
  updateClusterSpotsFromEvents({ nowMs: NOW, maxAgeMinutes: 60 });
  state.selectedClusterSpot = state.clusterSpots.find((s) => s.dx_call === call) ?? null;
  return state.selectedClusterSpot;
}
const spotOf = (call) => state.clusterSpots.find((s) => s.dx_call === call);

function setForm(values) {
  for (const [id, value] of Object.entries(values)) element(id).value = value;
}

const realFetch = globalThis.fetch;
beforeEach(() => {
  readPageMode({ protocol: 'http:', search: '?mode=integration' });
  globalThis.ORVEX_CITY_DATA = { records: RECORDS };
  elements.clear();
  forgetClusterSpots();
  Object.assign(state, {
    destination: null, origin: null, dxCall: '', callbookCache: new Map(), callbookPending: new Map(), lastAutoLookupCall: '',
    integrationConfig: { auto_callbook_lookup: true, preferred_callbook: 'qrz', modules: { qrz: { enabled: true } } },
    activeLogger: 'n3fjp', loggerContact: null, loggerEnrichedCall: '', loggerContactIgnoreBefore: 0, lastLoggerEventKey: '',
    clusterSpots: [], selectedClusterSpot: null, clusterIgnoreBefore: 0, clusterPaused: false,
  });
  wireCallbookContexts();
});
afterEach(() => {
  globalThis.fetch = realFetch;
});

describe('log book', () => {
  test('Lookup fills the entry through the log book merge and a live reading of the same call keeps it', async () => {
    stubHost(() => QRZ_REPLY);
    state.loggerContact = { callsign: 'K1ABC', name: 'Bob', band: '20', frequency: 14.074, rst_in: '59', notes: 'tnx' };
    setForm({ logCall: 'K1ABC', logName: 'Bob', logBand: '20', logFrequency: '14.074', logRST: '59', logNotes: 'tnx' });
    assert.equal(await lookupLogBookContact(), true);
    const c = state.loggerContact;
    assert.deepEqual([c.grid, c.grid_source, c.qth, c.state, c.country, c.name], ['FN31PR', 'QRZ reported grid', 'Hartford', 'CT', 'United States', 'Pat Smith']);
    // What the reply does not say (no band, frequency 0, no report, no notes) leaves the entry's own values.
    assert.deepEqual([c.band, c.frequency, c.rst_in, c.notes], ['20', 14.074, '59', 'tnx']);
    assert.deepEqual([field('logGrid'), field('logQTH'), field('logCountry'), field('logFrequency')], ['FN31PR', 'Hartford', 'United States', '14.074']);
    assert.equal(state.loggerEnrichedCall, 'K1ABC');
    assert.deepEqual([state.destination.grid, state.destination.callbook_callsign], ['FN31PR', 'K1ABC']);
    assert.equal(statusText(), 'K1ABC grid FN31PR populated from QRZ.');

    // The logger still spells the station its own way: the callbook's name and place stay.
    updateLogBookFromStatus({ logger_contacts: { n3fjp: { callsign: 'K1ABC', name: 'Bob', qth: 'Hartfrd', band: '40', updated_at: '2030-01-01T00:00:00Z' } } });
    assert.deepEqual([state.loggerContact.name, state.loggerContact.qth, state.loggerContact.band], ['Pat Smith', 'Hartford', '40']);
  });

  test('an answer that arrives after the entry moved to another station is dropped', async () => {
    const { release } = gatedHost();
    setForm({ logCall: 'K1ABC' });
    state.loggerContact = { callsign: 'K1ABC' };
    const pending = autoLookupLogBookCall('K1ABC', true);
    setForm({ logCall: 'W1AW', logGrid: 'FN31' });
    state.loggerContact = { callsign: 'W1AW', grid: 'FN31' };
    release();
    await pending;
    assert.deepEqual(state.loggerContact, { callsign: 'W1AW', grid: 'FN31' });
    assert.deepEqual([field('logCall'), field('logName'), state.loggerEnrichedCall], ['W1AW', '', '']);
  });
});

describe('cluster viewer', () => {
  test('a look-up fills the selected spot in place; the list keeps it once another spot is picked', async () => {
    const calls = stubHost(() => QRZ_REPLY);
    const spot = showSpots([spotEvent('K1ABC', 2), spotEvent('W1AW', 1)], 'K1ABC');
    const result = await clusterCallLookup()('K1ABC', { force: true, preserveExistingGrid: false, existingGrid: '' });
    assert.equal(result.committed_grid, 'FN31PR');
    assert.deepEqual(
      [spot.grid, spot.grid_source, spot.qth, spot.state, spot.country, spot.latitude, spot.longitude, spot.location_source, spot.location_accuracy],
      ['FN31PR', 'QRZ reported grid', 'Hartford', 'CT', 'United States', 41.7637, -72.6851, 'QRZ User-supplied coordinate', 'User-supplied coordinate'],
    );
    assert.deepEqual([state.destination.grid, state.destination.callbook_callsign, state.dxCall], ['FN31PR', 'K1ABC', 'K1ABC']);
    assert.deepEqual(calls.map((c) => [c.service, c.fresh]), [['qrz', '1']]);
    state.selectedClusterSpot = spotOf('W1AW');
    takeClusterEvent(spotEvent('DL1ABC', 0));
    updateClusterSpotsFromEvents({ nowMs: NOW, maxAgeMinutes: 60 });
    assert.equal(spotOf('K1ABC').qth, 'Hartford');
    assert.equal(spotOf('W1AW').qth, '', 'the other spot is untouched');
  });

  test("the spot's own grid stays the operating grid; a grid the callbook found is never passed back as one", async () => {
    const calls = stubHost(() => QRZ_REPLY);
    const own = showSpots([spotEvent('K1ABC', 2, { grid: 'FN31' })], 'K1ABC');
    await clusterCallLookup()('K1ABC', { force: false, preserveExistingGrid: true, existingGrid: 'FN31' });
    assert.deepEqual([own.grid, own.grid_source, own.latitude], ['FN31', 'DX Cluster operating grid', 41.7637]);
    assert.deepEqual([state.destination.grid, state.destination.grid_source], ['FN31', 'DX Cluster operating grid']);

    // A spot without a grid, analysed twice: the second time places it as the first did, from the held reply.
    const bare = showSpots([spotEvent('K1ABC', 1)], 'K1ABC');
    state.lastAutoLookupCall = '';
    await clusterCallLookup()('K1ABC', { force: false, preserveExistingGrid: false, existingGrid: '' });
    assert.deepEqual([bare.grid, bare.grid_source], ['FN31PR', 'QRZ reported grid']);
    state.destination = null;
    const again = await clusterCallLookup()('K1ABC', { force: false, preserveExistingGrid: true, existingGrid: 'FN31PR' });
    assert.equal(again.committed_grid, 'FN31PR');
    assert.deepEqual([bare.grid_source, state.destination.grid_source, state.destination.latitude], ['QRZ reported grid', 'QRZ reported grid', 41.7637]);
    assert.equal(calls.length, 1, 'the 15-minute cache answered the later look-ups');
  });

  test('an answer for a spot no longer selected does not land on the one that is', async () => {
    const { release } = gatedHost();
    showSpots([spotEvent('K1ABC', 2), spotEvent('W1AW', 1)], 'K1ABC');
    const pending = clusterCallLookup()('K1ABC', { force: true });
    state.selectedClusterSpot = spotOf('W1AW');
    release();
    await pending;
    assert.deepEqual([spotOf('W1AW').qth, spotOf('W1AW').grid], ['', '']);
  });
});

test('without a callbook answer both contexts complete the contact from its own details', async () => {
  stubHost(() => NOT_FOUND);
  assert.ok(clusterLocationFallback(), 'the viewer has the offline fall-back for its own analysis');
  const cases = [
    // [what the contact carries, qth, accuracy, destination grid]
    [{ grid: 'FN31' }, 'Hartford', 'Grid-level', 'FN31'],
    [{ qth: 'Amsterdam', country: 'Netherlands' }, 'Amsterdam', 'City-level', 'JO22KI'],
    [{ country: 'Canada' }, '', 'Country-level approximation', 'FN03HQ'],
  ];
  for (const [details, qth, accuracy, grid] of cases) {
    const what = JSON.stringify(details);
    state.destination = null;
    state.loggerContact = { callsign: 'K1ABC', ...details };
    setForm({ logCall: 'K1ABC', logGrid: details.grid ?? '', logQTH: details.qth ?? '', logState: '', logCountry: details.country ?? '' });
    const done = await autoLookupLogBookCall('K1ABC', true, { preserveExistingGrid: Boolean(details.grid), existingGrid: details.grid ?? '' });
    assert.equal(done?.location_accuracy, accuracy, what);
    assert.deepEqual([state.loggerContact.qth ?? '', state.loggerContact.location_accuracy, state.destination?.grid], [qth, accuracy, grid], what);
    assert.equal(state.loggerEnrichedCall, '', `${what}: no callbook filled it`);
    assert.equal(statusText(), 'K1ABC location resolved from available operating or demographic information; callbook lookup was unavailable.');

    forgetClusterSpots();
    const spot = showSpots([spotEvent('K1ABC', 1, details)], 'K1ABC');
    state.destination = null;
    await clusterCallLookup()('K1ABC', { force: true, preserveExistingGrid: Boolean(details.grid), existingGrid: details.grid ?? '' });
    assert.deepEqual([spot.qth, spot.location_accuracy, state.destination?.grid], [qth, accuracy, grid], `spot ${what}`);
  }
  // Nothing to go on: the entry stays as it was and the destination is not touched.
  state.destination = null;
  state.loggerContact = { callsign: 'K1ABC', name: 'Pat' };
  setForm({ logCall: 'K1ABC', logGrid: '', logQTH: '', logCountry: '' });
  assert.equal(await autoLookupLogBookCall('K1ABC', true), null);
  assert.deepEqual([state.loggerContact, state.destination], [{ callsign: 'K1ABC', name: 'Pat' }, null]);
  assert.equal(statusText(), 'Callsign lookup unavailable for K1ABC: QRZ: Not found: K1ABC; HAMQTH: Callsign not found');
});
