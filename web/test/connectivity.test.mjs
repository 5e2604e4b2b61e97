// The connectivity monitor and online start-up against a stubbed host: evidence age, the status line
// for each kind of reply, the callbook reconnect on the first success after a failure, retry pacing.
import { test, beforeEach, afterEach } from 'node:test';
import assert from 'node:assert/strict';
import { readPageMode } from '../src/shell/pageMode.js';
import { state } from '../src/state/state.js';
import { activeInternetEvidence, recentContactAgeSeconds } from '../src/connectivity/evidence.js';
import { callbookAutoRetryAt, callbookAutoRetryDelay } from '../src/connectivity/callbookAutoConnect.js';
import { internetStatusLine } from '../src/connectivity/connectionStatus.js';
import { setProbeOnline } from '../src/connectivity/connectivityState.js';
import { headerConnection, setHeaderConnection } from '../src/connectivity/headerConnection.js';
import { refreshInternetConnectivity, LOCAL_ONLY_LINE } from '../src/connectivity/monitor.js';
import { autoConnectIntegrationsAtStartup } from '../src/connectivity/startup.js';

const NOW = Date.parse('2024-05-01T12:00:00Z');
const ago = (s) => new Date(NOW - s * 1000).toISOString();

test('evidence: two minutes exactly still counts, a future stamp counts as now, the cluster comes first', () => {
  assert.equal(recentContactAgeSeconds(ago(-30), NOW), 0);
  assert.equal(recentContactAgeSeconds('not a time', NOW), Infinity);
  assert.equal(recentContactAgeSeconds(undefined, NOW), Infinity);
  const status = {
    cluster_connected: true,
    last_contact: { internet: ago(121), qrz: ago(120), noaa: ago(-30), dxcluster: ago(5), geocoding: 'garbage' },
  };
  assert.deepEqual(activeInternetEvidence(status, NOW), ['DX Cluster', 'QRZ', 'NOAA']);
  assert.deepEqual(activeInternetEvidence(null, NOW), []);
});

test('callbook retry pacing: credential problems wait 15 minutes, anything else a minute', () => {
  const cases = [
    ['Password incorrect', 15 * 60000],
    ['Wrong user name', 15 * 60000],
    ['QRZ subscription required', 15 * 60000],
    ['Login failed', 15 * 60000],
    ['Connection timed out', 60000],
    ['', 60000],
  ];
  for (const [text, ms] of cases) assert.equal(callbookAutoRetryDelay(text), ms, text);
});

test('the header connection: Safe Mode names itself, no text reads Local', () => {
  setHeaderConnection('safe', 'Network disabled', false);
  assert.deepEqual({ ...headerConnection }, { kind: 'safe', text: 'Safe Mode', online: false });
  setHeaderConnection('lan', '', false);
  assert.equal(headerConnection.text, 'Local');
});


/** Replies by path; records every request. */
function stubHost(replies) {
  const calls = [];
  globalThis.fetch = async (url, init = {}) => {
    calls.push({ url: String(url), method: init.method ?? 'GET' });
    const reply = replies[String(url).split('?')[0]];
    const r = typeof reply === 'function' ? reply() : reply;
    if (!r) return new Response('404 page not found\n', { status: 404 });
    return new Response(typeof r.body === 'string' ? r.body : JSON.stringify(r.body), { status: r.status ?? 200 });
  };
  return calls;
}

const realFetch = globalThis.fetch;
beforeEach(() => {
  readPageMode({ protocol: 'http:', search: '?mode=integration' });
  setProbeOnline(null);
  callbookAutoRetryAt.qrz = 0;
  callbookAutoRetryAt.hamqth = 0;
  state.callbookProviderStatus = null;
  state.integrationStatus = null;
  state.integrationConfig = {
    auto_connect_on_start: true,
    modules: { noaa: { enabled: true }, qrz: { enabled: true } },
    qrz_username: 'K1ABC',
    qrz_password_saved: true,
  };
});
afterEach(() => {
  globalThis.fetch = realFetch;
});

async function eventually(condition) {
  for (let i = 0; i < 200 && !condition(); i++) await new Promise((r) => setTimeout(r, 5));
  assert.ok(condition());
}

test('no internet module: the local-only line, and no probe is sent', async () => {
  const calls = stubHost({});
  state.integrationConfig = { modules: { wsjtx: { enabled: true } } };
  setProbeOnline(true);
  await refreshInternetConnectivity(false);
  assert.deepEqual(calls, []);
  assert.deepEqual({ ...internetStatusLine }, { text: LOCAL_ONLY_LINE, kind: 'local' });
});

test('probe replies on the status line', async () => {
  const cases = [
    [{ online: true, provider_online: false, warning: '', service: 'Connectivity check', latency_ms: 12 },
      'Online — Connectivity check confirmed connectivity. General internet access is available, but NOAA SWPC is unavailable.', 'online-warn'],
    [{ online: true, provider_online: true, warning: '', service: 'NOAA SWPC', latency_ms: 40 }, 'Online — NOAA SWPC responded in 40 ms.', 'good'],
    [{ online: false, error: 'Connectivity check: Connection timed out' }, 'Offline — Connectivity check: Connection timed out.', 'bad'],
  ];
  for (const [body, text, kind] of cases) {
    stubHost({ '/api/connectivity': { body }, '/api/callbook/connect': { body: { status: { connected: true } } } });
    await refreshInternetConnectivity(true);
    assert.deepEqual({ ...internetStatusLine }, { text, kind });
  }
  stubHost({ '/api/connectivity': { status: 500, body: 'probe crashed\n' } });
  await refreshInternetConnectivity(true);
  assert.deepEqual({ ...internetStatusLine }, { text: 'Offline — probe crashed.', kind: 'bad' });
});

test('the first success after a failure reconnects the saved callbook once', async () => {
  let online = false;
  const calls = stubHost({
    '/api/connectivity': () => ({ body: online ? { online: true, provider_online: true, service: 'IANA HTTPS', latency_ms: 5 } : { online: false, error: 'x' } }),
    '/api/callbook/connect': { status: 502, body: 'QRZ login failed: wrong password\n' },
  });
  const connects = () => calls.filter((c) => c.url.startsWith('/api/callbook/connect'));
  await refreshInternetConnectivity();
  online = true;
  await refreshInternetConnectivity();
  await eventually(() => callbookAutoRetryAt.qrz > 0);
  assert.equal(connects().length, 1);
  assert.deepEqual(connects()[0], { url: '/api/callbook/connect?service=qrz', method: 'POST' });
  assert.ok(callbookAutoRetryAt.qrz >= Date.now() + 14 * 60000, 'a password failure waits 15 minutes');
  callbookAutoRetryAt.qrz = 0;
  await refreshInternetConnectivity();
  await refreshInternetConnectivity();
  await new Promise((r) => setTimeout(r, 30));
  assert.equal(connects().length, 1);
});

test('start-up: a failed probe with recent service activity still reads as online', async () => {
  stubHost({ '/api/connectivity': { body: { online: false, error: 'IANA HTTPS: HTTP 503' } } });
  state.integrationStatus = { cluster_connected: true, last_contact: { qrz: new Date().toISOString() } };
  assert.deepEqual(await autoConnectIntegrationsAtStartup(), { ok: false, message: 'IANA HTTPS: HTTP 503' });
  assert.deepEqual({ ...internetStatusLine }, {
    text: 'Online — DX Cluster, QRZ is active even though the startup connectivity probe failed.',
    kind: 'online-warn',
  });
  state.integrationStatus = null;
  await autoConnectIntegrationsAtStartup();
  assert.deepEqual({ ...internetStatusLine }, {
    text: 'Internet check failed — IANA HTTPS: HTTP 503. Local integrations remain available.',
    kind: 'bad',
  });
});
