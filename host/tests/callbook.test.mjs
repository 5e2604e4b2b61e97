// The callbook routes of the real host against QRZ XML and HamQTH stand-ins on 127.0.0.1: lookups,
// logins, status and clearing; then every way a service can fail (wrong password, silence, an
// over-size or broken reply, a name that does not resolve) with no password or session token in any
// reply, status or log line.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync, spawnSync } from 'node:child_process';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { callHost, withHost } from './helpers/host.mjs';
import { startStandin, requestsFor } from './standins/httpStandin.mjs';
import {
  HAMQTH_OK7MT, HAMQTH_PATH, QRZ_K1ABC, QRZ_PATH, callbookRoutes, fakeHamQTH, fakeQRZ,
} from './standins/callbookFixtures.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const QRZ_PASSWORD = 'hunter2&qrz secret';
const HAMQTH_PASSWORD = "petr's hamqth pass";

const call = callHost;
const post = (host, p) => call(host, p, { method: 'POST' });

/** Gives the host its callbook credentials the way the settings form does (passwords only in memory). */
async function saveCredentials(host, extra = {}) {
  const config = (await call(host, '/api/config')).body;
  Object.assign(config, {
    qrz_username: 'K1ABC', qrz_password: QRZ_PASSWORD, hamqth_username: 'OK7MT', hamqth_password: HAMQTH_PASSWORD,
    auto_callbook_lookup: true, ...extra,
  });
  const saved = await call(host, '/api/config', { method: 'POST', headers: { 'Content-Type': 'application/json' }, body: JSON.stringify(config) });
  assert.equal(saved.status, 200, JSON.stringify(saved.body));
}

/** A host with both callbooks switched on and pointed at the stand-in. */
function withCallbookHost(standin, env, fn) {
  return withHost({ enabled: ['qrz', 'hamqth'], env: { LUMIVAR_QRZ_URL: standin.base, LUMIVAR_HAMQTH_URL: standin.base, ...env } }, fn);
}

/** The secrets as they are written and as they travel in a query. */
function secretForms(...secrets) {
  return secrets.flatMap((s) => [s, encodeURIComponent(s), new URLSearchParams({ x: s }).toString().slice(2)]);
}

function assertNoSecret(text, forms, what) {
  for (const secret of forms) assert.ok(!String(text).includes(secret), `${what} holds ${secret}: ${text}`);
}

test('lookups, logins, status and clearing through the real host', async () => {
  const qrz = fakeQRZ({ records: { K1ABC: QRZ_K1ABC } });
  const hamqth = fakeHamQTH({ records: { OK7MT: HAMQTH_OK7MT } });
  const standin = await startStandin(callbookRoutes(qrz, hamqth));
  try {
    await withCallbookHost(standin, {}, async (host) => {
      const before = await call(host, '/api/callbook/status');
      assert.deepEqual(before.body, {
        current_version: '1.3.74',
        providers: { hamqth: { connected: false, provider: 'HamQTH' }, qrz: { connected: false, provider: 'QRZ XML' } },
      });
      await saveCredentials(host, { preferred_callbook: 'qrz' });

      const found = await call(host, '/api/callbook?call=dl/k1abc/p');
      assert.equal(found.status, 200, found.body);
      assert.deepEqual(
        [found.body.requested_callsign, found.body.lookup_callsign, found.body.portable_fallback_used, found.body.selected_provider],
        ['DL/K1ABC/P', 'K1ABC', true, 'qrz'],
      );
      assert.deepEqual([found.body.grid, found.body.location_accuracy, found.body.name], ['FN31PR', 'User-supplied coordinate', 'Pat Smith']);
      assert.deepEqual(found.body.provider_attempts, [{ status: 'success', provider: 'qrz' }]);
      assert.ok(requestsFor(standin, QRZ_PATH).some((r) => r.url.includes('callsign=DL%2FK1ABC%2FP&s=')));
      assert.equal(requestsFor(standin, QRZ_PATH)[0].headers['user-agent'], 'ORVEX Lumivar/Beta v1.3.74');

      const ham = await call(host, '/api/callbook?call=OK7MT&service=HamQTH');
      assert.equal(ham.status, 200, ham.body);
      assert.deepEqual([ham.body.name, ham.body.location_accuracy, ham.body.selected_provider], ['Petr Hlozek', 'Coordinate-level', undefined]);

      const connect = await post(host, '/api/callbook/connect?service=qrz');
      assert.equal(connect.body.session_ready, true);
      assert.equal(qrz.logins, 1, 'a held session is reused');
      const status = (await call(host, '/api/callbook/status')).body.providers;
      assert.equal(status.qrz.connected, true);
      assert.match(status.qrz.last_successful_lookup, /^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ$/);
      assert.equal(status.hamqth.last_message, 'Lookup successful');
      assert.ok((await call(host, '/api/status')).body.network_evidence.includes('QRZ'));

      assert.deepEqual((await post(host, '/api/callbook/session/clear')).body, { ok: true, service: '' });
      const cleared = (await call(host, '/api/callbook/status')).body.providers;
      assert.deepEqual([cleared.qrz.connected, cleared.hamqth.connected], [false, false]);
      assert.equal(cleared.qrz.last_message, 'Session cleared by operator');
      assert.deepEqual(await call(host, '/api/callbook/connect?service=qrz'), { status: 405, body: 'POST required\n' });
      assert.deepEqual(await call(host, '/api/callbook?call=%20'), { status: 400, body: 'Callsign required\n' });
    });
  } finally {
    await standin.close();
  }
});

test('wrong passwords, a silent service, broken and over-size replies: clear errors and no secret anywhere', async () => {
  const qrz = fakeQRZ({ records: { K1ABC: QRZ_K1ABC } });
  const hamqth = fakeHamQTH({ records: { OK7MT: HAMQTH_OK7MT } });
  const standin = await startStandin(callbookRoutes(qrz, hamqth));
  const seen = [];
  try {
    await withCallbookHost(standin, { LUMIVAR_TEST_TIMINGS: 'outbound=1500' }, async (host, home) => {
      await saveCredentials(host);
      const keep = (what, r) => {
        seen.push([what, JSON.stringify(r.body)]);
        return r;
      };
      // A session first, so the tokens it used are among the secrets checked below.
      assert.equal(keep('lookup', await call(host, '/api/callbook?call=K1ABC&service=qrz')).status, 200);
      assert.equal(keep('lookup', await call(host, '/api/callbook?call=OK7MT&service=hamqth')).status, 200);
      const tokens = requestsFor(standin, QRZ_PATH).map((r) => new URL(r.url, 'http://x').searchParams.get('s')).filter(Boolean);
      tokens.push(...requestsFor(standin, HAMQTH_PATH).map((r) => new URL(r.url, 'http://x').searchParams.get('id')).filter(Boolean));
      assert.ok(tokens.length >= 2);

      qrz.password = 'changed elsewhere';
      hamqth.password = 'changed elsewhere';
      assert.deepEqual(keep('test', await post(host, '/api/callbook/test?service=qrz')), {
        status: 502, body: 'QRZ login failed: Username/password incorrect\n',
      });
      assert.deepEqual(keep('test', await post(host, '/api/callbook/test?service=hamqth')), {
        status: 502, body: 'HamQTH login failed: Wrong user name or password\n',
      });
      const refused = (await call(host, '/api/callbook/status')).body.providers;
      assert.equal(refused.qrz.connected, false);
      assert.equal(refused.qrz.last_error, 'QRZ login failed: Username/password incorrect');

      const faults = [
        ['silent', { hang: true }, /^QRZ: K1ABC: .*(timed out|Timeout)/i],
        ['over-size', () => ({ type: 'text/xml', body: `<QRZDatabase><Session><Error>${'x'.repeat(4 * 2 ** 20 + 10)}</Error></Session></QRZDatabase>` }),
          /^QRZ: K1ABC: malformed XML: reply larger than 4 MiB$/],
        ['malformed', { type: 'text/xml', body: '<QRZDatabase><Session><Key>abc' }, /^QRZ: K1ABC: malformed XML: /],
        ['error status', { status: 503, body: 'down' }, /^QRZ: K1ABC: HTTP 503$/],
      ];
      for (const [what, reply, pattern] of faults) {
        standin.routes[QRZ_PATH] = reply;
        await post(host, '/api/callbook/session/clear');
        const r = keep(what, await call(host, '/api/callbook?call=K1ABC&service=auto'));
        // HamQTH (tried first) refuses the changed password; QRZ fails in its own way.
        assert.equal(r.status, 502, what);
        const [hamPart, qrzPart] = r.body.trim().split('; QRZ: ');
        assert.equal(hamPart, 'HAMQTH: K1ABC: HamQTH login failed: Wrong user name or password', what);
        assert.match(`QRZ: ${qrzPart}`, pattern, what);
      }
      const status = keep('status', await call(host, '/api/callbook/status'));
      assert.match(status.body.providers.qrz.last_error, /HTTP 503/);
      const forms = secretForms(QRZ_PASSWORD, HAMQTH_PASSWORD, ...tokens);
      for (const [what, text] of seen) assertNoSecret(text, forms, what);
      const log = home.readLog();
      assert.match(log, /QRZ XML login for K1ABC failed: QRZ login failed: Username\/password incorrect/);
      assertNoSecret(log, forms, 'the diagnostic log');
    });
  } finally {
    await standin.close();
  }
});

function privateNetworkAvailable() {
  return spawnSync('unshare', ['-rn', 'true']).status === 0;
}

test('a name that does not resolve: the DNS failure is reported without the password', { skip: !privateNetworkAvailable() && 'unshare -rn is not permitted here' }, () => {
  const script = path.join(here, 'helpers', 'callbookDnsScenario.mjs');
  const output = execFileSync('unshare', ['-rn', 'sh', '-c', 'ip link set lo up && exec node "$0"', script], {
    env: { ...process.env, SCENARIO_QRZ_PASSWORD: QRZ_PASSWORD, SCENARIO_HAMQTH_PASSWORD: HAMQTH_PASSWORD },
    encoding: 'utf8',
    timeout: 60000,
  });
  const out = JSON.parse(output.trim().split('\n').at(-1));
  assert.equal(out.refused, undefined, out.refused);
  assert.equal(out.error, undefined, out.error);
  assert.equal(out.test.status, 502);
  assert.match(out.test.body, /resolve/i);
  assert.equal(out.lookup.status, 502);
  assert.match(out.lookup.body, /^HAMQTH: K1ABC: .*resolve.*; QRZ: K1ABC: .*resolve/i);
  const forms = secretForms(QRZ_PASSWORD, HAMQTH_PASSWORD);
  for (const what of ['test', 'lookup', 'status']) assertNoSecret(out[what].body, forms, what);
  assert.match(JSON.parse(out.status.body).providers.qrz.last_error, /resolve/i);
  assertNoSecret(out.log, forms, 'the diagnostic log');
});
