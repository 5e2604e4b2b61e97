// Callbook enrichment in the page against a stubbed host: which grid and position a reply gives, the
// status texts, the 15-minute cache and shared requests, automatic lookups, the check before a
// calculation, and the provider status lines.
import { afterEach, beforeEach, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { maidenheadToLatLon } from '../src/geo/maidenhead.js';
import { readPageMode } from '../src/shell/pageMode.js';
import { state } from '../src/state/state.js';
import { applyCallbookResult } from '../src/callbook/applyResult.js';
import {
  autoLookupStatusText, ensureManualRouteCallsignResolved, maybeAutoLookupCallsign, unresolvedCallMessage,
} from '../src/callbook/autoLookup.js';
import { CALLBOOK_CACHE_MS, requestCallbook } from '../src/callbook/callbookRequest.js';
import { contactNeedsLocationEnrichment, validCallsign } from '../src/callbook/callsign.js';
import { setEnrichmentTarget } from '../src/callbook/enrichmentTargets.js';
import { formatProviderStatus } from '../src/callbook/providerStatus.js';

// The few page elements these functions write, as plain objects.
const elements = new Map();
const element = (id) => {
  if (!elements.has(id)) elements.set(id, { id, value: '', textContent: '', disabled: false, placeholder: '' });
  return elements.get(id);
};
globalThis.document = { getElementById: (id) => (['statusText', 'calculateBtn', 'dxCallInput', 'callbookCall'].includes(id) ? element(id) : null) };

// Places the fall-backs may name: one near FN31, one near JO22.
const RECORDS = [
  ['Hartford', 'Hartford', 'US', 'United States', 'Connecticut', 'CT', 41.76371, -72.68509, 121054, 'hartford', 'connecticut|ct', 'united states|usa|us'],
  ['Amsterdam', 'Amsterdam', 'NL', 'Netherlands', 'North Holland', '07', 52.37403, 4.88969, 741636, 'amsterdam', 'north holland|07', 'netherlands|nl|nld'],
];

/** Replies by service and call; records every request's query. */
function stubHost(answer) {
  const calls = [];
  globalThis.fetch = async (url) => {
    const u = new URL(String(url), 'http://host');
    calls.push({ path: u.pathname, service: u.searchParams.get('service'), call: u.searchParams.get('call'), fresh: u.searchParams.get('fresh') });
    const r = await answer(u);
    return new Response(typeof r.body === 'string' ? r.body : JSON.stringify(r.body), { status: r.status ?? 200 });
  };
  return calls;
}

const QRZ_REPLY = {
  service: 'QRZ', callsign: 'K1ABC', name: 'Pat Smith', qth: 'Hartford', city: 'Hartford', state: 'CT', country: 'United States',
  grid: 'FN31PR', latitude: '41.7637', longitude: '-72.6851', location_accuracy: 'User-supplied coordinate', location_confidence: 'High',
  location_source: 'QRZ User-supplied coordinate', retrieved_at: '2024-05-01T12:00:00Z', requested_callsign: 'K1ABC', lookup_callsign: 'K1ABC',
  portable_fallback_used: false,
};

const realFetch = globalThis.fetch;
beforeEach(() => {
  readPageMode({ protocol: 'http:', search: '?mode=integration' });
  globalThis.ORVEX_CITY_DATA = { records: RECORDS };
  elements.clear();
  Object.assign(state, {
    destination: null, origin: null, dxCall: '', callbookCache: new Map(), callbookPending: new Map(), lastAutoLookupCall: '',
    integrationConfig: { auto_callbook_lookup: true, preferred_callbook: 'auto', modules: { qrz: { enabled: true } } },
  });
});
afterEach(() => {
  globalThis.fetch = realFetch;
});

test('which callsigns are worth a lookup, and which contacts still lack a location', () => {
  for (const call of ['K1ABC', 'dl/k1abc/p', 'VP2E/K1ABC', ' 4X4AA ']) assert.equal(validCallsign(call), true, call);
  for (const call of ['K1', 'ABC', '123', 'K1ABC/P/QRP/X', 'K1ABCDE', 'K1 ABC', '', null]) assert.equal(validCallsign(call), false, call);
  assert.equal(contactNeedsLocationEnrichment({ callsign: 'K1ABC', grid: 'FN31', qth: 'Hartford', state: 'CT', country: 'US' }), false);
  assert.equal(contactNeedsLocationEnrichment({ callsign: 'K1ABC', grid: 'FN31', qth: 'Hartford', state: ' ', country: 'US' }), true);
  assert.equal(contactNeedsLocationEnrichment({ callsign: 'XX', grid: '' }), false);
});

describe('which grid and position a reply gives', () => {
  test('a live operating grid wins over the callbook grid, the callbook coordinates stay the position', () => {
    const result = applyCallbookResult({ ...QRZ_REPLY, grid: 'FN42', latitude: '42.36', longitude: '-71.06' }, 'route', 'k1abc', {
      preserveExistingGrid: true, existingGrid: 'fn31pr',
    });
    const d = state.destination;
    assert.deepEqual([d.grid, d.grid_source, d.grid_accuracy, d.latitude, d.longitude], ['FN31PR', 'Live operating grid', 'Live operating position', 42.36, -71.06]);
    assert.deepEqual([d.callbook_callsign, d.callbook_provider_grid, d.callbook_service, d.auto_enriched], ['K1ABC', 'FN42', 'QRZ', true]);
    assert.equal(result.committed_grid, 'FN31PR');
    assert.deepEqual([state.dxCall, element('dxCallInput').value, element('callbookCall').value], ['K1ABC', 'K1ABC', 'K1ABC']);
  });

  test('the provider grid without coordinates puts the destination at the centre of the square', () => {
    applyCallbookResult({ service: 'HamQTH', callsign: 'PA1XYZ', grid: 'jo22', country: 'Netherlands' }, 'route', 'PA1XYZ');
    const [lat, lon] = maidenheadToLatLon('JO22');
    const d = state.destination;
    assert.deepEqual([d.grid, d.grid_source, d.grid_accuracy, d.latitude, d.longitude], ['JO22', 'HamQTH reported grid', 'HamQTH Maidenhead field', lat, lon]);
    assert.equal(d.named_location, 'Amsterdam, North Holland, Netherlands');
  });

  test('coordinates alone give a calculated grid; a context other than the route keeps its own grid source', () => {
    const spot = { dx_call: 'K1ABC', grid: 'FN31', qth: '' };
    let held = spot;
    setEnrichmentTarget('cluster', { read: () => held, commit: (s) => (held = s) });
    applyCallbookResult({ service: 'HamQTH', callsign: 'K1ABC', latitude: '41.76', longitude: '-72.68', qth: 'Hartford' }, 'cluster', 'K1ABC', {
      preserveExistingGrid: true, existingGrid: 'FN31',
    });
    assert.deepEqual([held.grid, held.grid_source, held.qth, held.latitude], ['FN31', 'DX Cluster operating grid', 'Hartford', 41.76]);
    applyCallbookResult({ service: 'HamQTH', callsign: 'K1ABC', latitude: '41.76', longitude: '-72.68' }, 'route', 'K1ABC');
    assert.deepEqual([state.destination.grid, state.destination.grid_source], ['FN31PS', 'Calculated from HamQTH coordinates']);
  });

  test('nothing usable for the route fails with the service named; a coarse record is graded and warned about', () => {
    assert.throws(() => applyCallbookResult({ service: 'QRZ', callsign: 'K9XYZ', name: 'Sam' }, 'route', 'K9XYZ'), {
      message: 'QRZ did not provide a usable grid for K9XYZ.',
    });
    assert.equal(state.destination, null);
    // Country-level coordinates in Amsterdam for a station the callbook places in the United States.
    const result = applyCallbookResult(
      { service: 'QRZ', callsign: 'PA9ZZ', latitude: '52.37', longitude: '4.89', country: 'United States', location_accuracy: 'Country-level approximation', location_confidence: 'Low' },
      'route', 'PA9ZZ',
    );
    assert.deepEqual(state.destination.location_warnings, ['Callbook country "United States" conflicts with coordinate-derived Netherlands.']);
    assert.equal(autoLookupStatusText('PA9ZZ', result, 'JO22KI'), 'PA9ZZ approximate grid JO22KI populated from QRZ; verify or manually correct for directional accuracy.');
  });
});

test('status texts after a lookup: approximate results and portable calls say so', () => {
  const cases = [
    [{ service: 'QRZ', location_accuracy: 'User-supplied coordinate', location_confidence: 'High' }, 'FN31PR', 'K1ABC grid FN31PR populated from QRZ.'],
    [{ service: 'HamQTH', location_accuracy: 'City-level', location_confidence: 'Medium' }, 'FN31', 'K1ABC approximate grid FN31 populated from HamQTH; verify or manually correct for directional accuracy.'],
    [{ service: 'QRZ', location_accuracy: 'Coordinate-level', location_confidence: 'Low' }, '', 'K1ABC approximate grid location populated from QRZ; verify or manually correct for directional accuracy.'],
    [{ location_accuracy: 'Postal-area approximation', portable_fallback_used: true, lookup_callsign: 'K1ABC' }, 'FN31', 'K1ABC approximate grid FN31 populated from callbook using base callsign K1ABC; verify or manually correct for directional accuracy.'],
  ];
  for (const [result, grid, text] of cases) assert.equal(autoLookupStatusText('K1ABC', result, grid), text);
});

describe('asking the host', () => {
  test('replies are reused for 15 minutes per service and call; fresh requests and errors are not', async () => {
    let now = 1_000_000;
    let fail = false;
    const calls = stubHost(() => (fail ? { status: 502, body: 'QRZ: K1ABC: Callsign not found\n' } : { body: QRZ_REPLY }));
    const ask = (call, service = 'auto', fresh = false) => requestCallbook(call, service, fresh, { nowFn: () => now });
    assert.equal((await ask(' k1abc ')).callsign, 'K1ABC');
    await ask('K1ABC');
    now += CALLBOOK_CACHE_MS - 1;
    await ask('K1ABC');
    assert.equal(calls.length, 1);
    await ask('K1ABC', 'qrz');
    await ask('K1ABC', 'auto', true);
    assert.deepEqual(calls.slice(1).map((c) => [c.service, c.fresh]), [['qrz', null], ['auto', '1']]);
    now += CALLBOOK_CACHE_MS;
    fail = true;
    await assert.rejects(ask('K1ABC'), { message: 'QRZ: K1ABC: Callsign not found' });
    await assert.rejects(ask('K1ABC'));
    assert.equal(calls.length, 5, 'a failure is not kept');
    await assert.rejects(ask('K1'), { message: 'Enter a valid amateur callsign.' });
    readPageMode({ protocol: 'file:', search: '' });
    await assert.rejects(ask('K1ABC'), { message: 'Callbook lookup requires Integration or LAN Mode.' });
  });

  test('concurrent requests for one call share one request to the host', async () => {
    let release;
    const gate = new Promise((resolve) => (release = resolve));
    const calls = stubHost(async () => {
      await gate;
      return { body: QRZ_REPLY };
    });
    const all = Promise.all([requestCallbook('K1ABC'), requestCallbook('K1ABC'), requestCallbook('K1ABC', 'auto', true)]);
    release();
    const replies = await all;
    assert.equal(replies[0], replies[1]);
    assert.equal(calls.length, 2, 'a fresh request does not wait on a cached-kind one');
    assert.equal(state.callbookPending.size, 0);
  });
});

describe('automatic lookups', () => {
  test('a second blur with the same call does not ask again; Enter does; the preference picks the service', async () => {
    state.integrationConfig.preferred_callbook = 'qrz';
    const calls = stubHost(() => ({ body: QRZ_REPLY }));
    const first = await maybeAutoLookupCallsign('K1ABC', 'route', false, { keepCalculateEnabled: true });
    assert.equal(first.committed_grid, 'FN31PR');
    assert.equal(element('statusText').textContent, 'K1ABC grid FN31PR populated from QRZ.');
    const again = await maybeAutoLookupCallsign('k1abc');
    assert.equal(again.grid, 'FN31PR');
    assert.equal(calls.length, 1);
    await maybeAutoLookupCallsign('K1ABC', 'route', true);
    assert.deepEqual(calls.map((c) => [c.service, c.fresh]), [['qrz', null], ['qrz', '1']]);
    assert.equal(element('calculateBtn').disabled, false);
    state.integrationConfig.auto_callbook_lookup = false;
    assert.equal(await maybeAutoLookupCallsign('W1AW', 'route', true), null);
    assert.equal(calls.length, 2);
  });

  test('failures end as status texts; the log book falls back to its own details', async () => {
    stubHost(() => ({ status: 502, body: 'HAMQTH: K1ABC: Callsign not found; QRZ: disabled\n' }));
    assert.equal(await maybeAutoLookupCallsign('K1ABC'), null);
    assert.equal(element('statusText').textContent, 'Callbook grid unavailable for K1ABC: HAMQTH: K1ABC: Callsign not found; QRZ: disabled');
    assert.equal(state.lastAutoLookupCall, '');
    let contact = { callsign: 'K1ABC', grid: 'FN31', qth: '' };
    setEnrichmentTarget('logbook', { read: () => contact, commit: (c) => (contact = c) });
    const fallback = await maybeAutoLookupCallsign('K1ABC', 'logbook');
    assert.equal(fallback.qth, 'Hartford');
    assert.equal(contact.qth, 'Hartford');
    assert.equal(state.destination.grid, 'FN31');
    assert.equal(element('statusText').textContent, 'K1ABC location resolved from available operating or demographic information; callbook lookup was unavailable.');
    // With both callbooks switched off nothing is sent: the Route waits quietly, the log book falls back.
    const calls = stubHost(() => ({ body: QRZ_REPLY }));
    state.integrationConfig.modules = {};
    assert.equal(await maybeAutoLookupCallsign('W1AW', 'route', true), null);
    contact = { callsign: 'W1AW', grid: 'JO22' };
    assert.equal((await maybeAutoLookupCallsign('W1AW', 'logbook', true)).qth, 'Amsterdam');
    assert.equal(calls.length, 0);
  });
});

describe('before a calculation', () => {
  test('the typed call is looked up unless the destination already came from it', async () => {
    const calls = stubHost(() => ({ body: QRZ_REPLY }));
    element('dxCallInput').value = 'K1ABC';
    const destination = await ensureManualRouteCallsignResolved();
    assert.deepEqual([destination.grid, destination.callbook_callsign], ['FN31PR', 'K1ABC']);
    await ensureManualRouteCallsignResolved();
    assert.equal(calls.length, 1);
    element('dxCallInput').value = 'W1AW/P';
    state.destination = null; // as the route form drops a destination found for another call
    stubHost(() => ({ body: { service: 'HamQTH', callsign: 'W1AW', name: 'ARRL' } }));
    await assert.rejects(ensureManualRouteCallsignResolved(), { message: unresolvedCallMessage('W1AW/P') });
    assert.match(unresolvedCallMessage('W1AW/P'), /^A usable QRZ, HamQTH, city, state\/province, or country location could not be populated for W1AW\/P\. Enter a grid/);
    // Not a callsign, or no callbook switched on: nothing is asked and the destination stays.
    element('dxCallInput').value = 'Paris';
    assert.equal(await ensureManualRouteCallsignResolved(), state.destination);
    const asked = calls.length;
    state.integrationConfig.modules.qrz.enabled = false;
    element('dxCallInput').value = 'W1AW';
    assert.equal(await ensureManualRouteCallsignResolved(), null);
    assert.equal(calls.length, asked);
  });

  test('an unreachable callbook does not stop a route whose destination is already resolved', async () => {
    stubHost(() => ({ status: 502, body: 'HAMQTH: K1ABC: Connection timed out; QRZ: disabled\n' }));
    state.destination = { label: 'PM95', grid: 'PM95', latitude: 35.5, longitude: 139, source: 'External logger/digital operating grid' };
    element('dxCallInput').value = 'JA1XYZ';
    assert.equal((await ensureManualRouteCallsignResolved()).grid, 'PM95');
    state.destination = null;
    await assert.rejects(ensureManualRouteCallsignResolved(), { message: unresolvedCallMessage('JA1XYZ') });
  });
});

test('provider status lines: connected only online in a mode that allows the network', () => {
  const status = { connected: true, username: 'K1ABC', account_status: 'Authenticated', lookup_count: '17', last_error: '' };
  assert.equal(
    formatProviderStatus('QRZ XML', status, { mode: 'integration', served: true, probe: true }),
    'QRZ XML\nConnected: Yes\nAccount: K1ABC\nStatus: Authenticated\nLookup count: 17',
  );
  const cases = [
    [{ mode: 'safe', served: true, probe: true }, 'Connected: No\nNetwork: Disabled by operating mode'],
    [{ mode: 'offline', served: false, probe: null }, 'Connected: No\nNetwork: Disabled by operating mode'],
    [{ mode: 'lan', served: true, probe: false }, 'Connected: No\nNetwork: Offline'],
    [{ mode: 'integration', served: true, probe: null }, 'Connected: No\nNetwork: Checking'],
  ];
  for (const [ctx, lines] of cases) assert.equal(formatProviderStatus('HamQTH', { connected: true }, ctx), `HamQTH\n${lines}`);
});
