// Shack-network access from another computer. The host runs in LAN Mode inside a network namespace
// the test makes; this process talks to it over a veth pair as another computer of the station would,
// and to its loopback listener from inside the namespace as the operator's own computer does.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import http from 'node:http';
import net from 'node:net';
import { makeHome, freePort, startHost, hostBinary } from './helpers/host.mjs';
import { createTestNetwork, netnsSkipReason } from './helpers/netns.mjs';
import { waitFor } from './helpers/wait.mjs';

const skip = netnsSkipReason() || false;
const TOKEN = 'shack token;42%';
const COOKIE_VALUE = 'shack%20token%3B42%25';

let lan;
before(() => {
  if (!skip) lan = createTestNetwork();
});
after(() => lan?.destroy());

/** A LAN-mode host inside the namespace with `config`; fn(ctx) gets request helpers for both sides. */
async function withLANHost(config, fn) {
  const home = makeHome();
  const port = await freePort();
  home.writeConfig({ port, allow_shack_network: true, bind_address: lan.stationAddrs[0], lan_auth_token: TOKEN, ...config });
  const host = startHost(home, { binary: 'ip', args: ['netns', 'exec', lan.ns, hostBinary, '--lan-mode'] });
  try {
    await host.ready;
    assert.ok(host.port, `host did not start: ${host.stderr}`);
    /** A request from this computer's loopback (inside the namespace). */
    const local = async (path, { method = 'GET', body } = {}) => {
      const script = `const r = await fetch(process.argv[1], process.argv[2] ? JSON.parse(process.argv[2]) : {});
        const t = await r.text(); process.stdout.write(JSON.stringify({ status: r.status, text: t }));`;
      const init = body === undefined ? '' : JSON.stringify({ method, headers: { 'Content-Type': 'application/json' }, body: JSON.stringify(body) });
      const out = JSON.parse(await lan.exec(process.execPath, ['--input-type=module', '-e', script, `http://127.0.0.1:${host.port}${path}`, init]));
      try {
        return { status: out.status, body: JSON.parse(out.text) };
      } catch {
        return { status: out.status, body: out.text };
      }
    };
    await fn({ host, home, port: host.port, local });
  } finally {
    await host.stop();
    home.cleanup();
  }
}

/** One request from the other computer; resolves to {status, headers, body, ms}. `headers.host`
 *  overrides the Host header. Rejects when the connection is refused. */
function remote(address, port, path, { method = 'GET', headers = {}, body, signal } = {}) {
  const started = Date.now();
  return new Promise((resolve, reject) => {
    const req = http.request({ host: address, port, path, method, headers, agent: false, signal }, (res) => {
      let data = '';
      res.setEncoding('utf8');
      res.on('data', (d) => (data += d));
      res.on('end', () => resolve({ status: res.statusCode, headers: res.headers, body: data, ms: Date.now() - started }));
    });
    req.on('error', reject);
    req.end(body);
  });
}

const form = (token) => ({
  method: 'POST',
  headers: { 'Content-Type': 'application/x-www-form-urlencoded' },
  body: `token=${encodeURIComponent(token)}`,
});

/** True when nothing accepts connections at address:port (from the other computer). */
function refused(address, port) {
  return new Promise((resolve) => {
    const sock = net.connect({ host: address, port });
    sock.setTimeout(5000, () => {
      sock.destroy();
      resolve(false);
    });
    sock.on('connect', () => {
      sock.destroy();
      resolve(false);
    });
    sock.on('error', (err) => resolve(err.code === 'ECONNREFUSED'));
  });
}

test('from another computer: the login page, the cookie, and every route behind it', { skip }, async () => {
  await withLANHost({}, async ({ port, local }) => {
    const addr = lan.stationAddrs[0];
    const adapters = (await local('/api/network/adapters')).body;
    assert.deepEqual(
      adapters.adapters.filter((a) => lan.stationAddrs.includes(a.address)).map((a) => [a.name, a.address]),
      // Same interface: ordered by address text.
      [...lan.stationAddrs].sort().map((a) => [lan.stationIf, a]),
    );
    assert.deepEqual([adapters.configured, adapters.remote_ready, adapters.remote_bind, adapters.warning],
      [addr, true, `${addr}:${port}`, '']);

    // No cookie: only the readiness check and the login page answer.
    assert.equal((await remote(addr, port, '/api/ready')).status, 204);
    for (const path of ['/', '/api/status', '/api/config']) {
      const r = await remote(addr, port, path);
      assert.deepEqual([r.status, r.headers.location], [302, '/login'], path);
    }
    const page = await remote(addr, port, '/login');
    assert.equal(page.status, 200);
    assert.match(page.headers['content-type'], /^text\/html; charset=utf-8/);
    assert.match(page.body, /<title>ORVEX Station Login<\/title>/);
    assert.match(page.body, /<input type="password" name="token"[^>]*autofocus/);
    assert.ok(!page.body.includes('<script'));

    const login = await remote(addr, port, '/login', form(TOKEN));
    assert.deepEqual([login.status, login.headers.location], [302, '/?mode=lan']);
    assert.deepEqual(login.headers['set-cookie'], [`orvex_station_token=${COOKIE_VALUE}; Path=/; HttpOnly; SameSite=Strict`]);
    const cookie = { Cookie: `orvex_station_token=${COOKIE_VALUE}` };
    const status = await remote(addr, port, '/api/status', { headers: cookie });
    assert.equal(status.status, 200);
    assert.deepEqual([JSON.parse(status.body).lan_remote_ready, JSON.parse(status.body).mode], [true, 'lan']);
    assert.equal((await remote(addr, port, '/', { headers: cookie })).status, 200);
    // Window sessions belong to this computer only.
    const open = await remote(addr, port, '/api/window/open', {
      method: 'POST', headers: { ...cookie, 'Content-Type': 'application/json' }, body: '{"id":"abcdefgh"}',
    });
    assert.deepEqual([open.status, open.body], [403, 'local control window required\n']);
  });
});

test('a foreign Host or Origin is refused even with the cookie (DNS rebinding)', { skip }, async () => {
  await withLANHost({}, async ({ port }) => {
    const addr = lan.stationAddrs[0];
    const cookie = `orvex_station_token=${COOKIE_VALUE}`;
    const cases = [
      [{ Host: `rebound.example:${port}`, Cookie: cookie }, '/api/status'],
      [{ Host: `${addr}:${port + 1}`, Cookie: cookie }, '/api/status'],
      [{ Host: `${addr}:${port}`, Cookie: cookie, Origin: `http://rebound.example:${port}` }, '/api/status'],
      [{ Host: `rebound.example:${port}` }, '/login'],
    ];
    for (const [headers, path] of cases) {
      const r = await remote(addr, port, path, { headers });
      assert.equal(r.status, 403, JSON.stringify(headers));
    }
    const post = await remote(addr, port, '/login', { ...form(TOKEN), headers: { ...form(TOKEN).headers, Host: `rebound.example:${port}` } });
    assert.equal(post.status, 403);
    assert.equal(post.headers['set-cookie'], undefined);
  });
});

test('after a wrong token the next guess waits longer each time, refused at once with Retry-After', { skip }, async () => {
  await withLANHost({}, async ({ port, home }) => {
    const addr = lan.stationAddrs[0];
    // Each wrong token is answered at once; a guess sent before the wait has passed is refused unread.
    for (const wait of [1, 2]) {
      const wrong = await remote(addr, port, '/login', form('not-it'));
      assert.deepEqual([wrong.status, wrong.body], [401, 'Invalid station token\n']);
      const early = await remote(addr, port, '/login', form('not-it'));
      assert.equal(early.status, 429);
      assert.equal(early.headers['retry-after'], String(wait));
      assert.ok(early.ms < 1000, `the refusal took ${early.ms} ms`);
      await new Promise((r) => setTimeout(r, wait * 1000 + 100));
    }
    // Guesses sent together: all answered at once, and nothing else waits behind them.
    const guesses = await Promise.all(Array.from({ length: 6 }, () => remote(addr, port, '/login', form('still-not'))));
    assert.equal(guesses.filter((g) => g.status === 401).length, 1);
    assert.equal(guesses.filter((g) => g.status === 429).length, 5);
    assert.equal((await remote(addr, port, '/api/ready')).status, 204);
    // An oversized form is not read.
    const big = await remote(addr, port, '/login', form('x'.repeat(4096)));
    assert.equal(big.status, 413);
    assert.ok(!home.readLog().includes('not-it'));
  });
});

test('refused adapters and settings leave the host running on this computer only', { skip }, async () => {
  const cases = [
    [{ bind_address: '0.0.0.0' }, 'All-interface binding is not allowed; select one active adapter.'],
    [{ bind_address: '127.0.0.1' }, 'Select a specific active Ethernet or Wi-Fi adapter before enabling shack-network access.'],
    [{ bind_address: '' }, 'Select a specific active Ethernet or Wi-Fi adapter before enabling shack-network access.'],
    [{ bind_address: lan.spareAddr }, `Saved shack-network address ${lan.spareAddr} is not active on this computer.`],
    [{ lan_auth_token: '  ' }, 'Enter and save a station token before enabling shack-network access.'],
    [{ bind_address: `[${lan.stationAddrs[0]}]`, port: 80 }, 'Server port must be 1024-65535.'],
  ];
  for (const [config, sentence] of cases) {
    await withLANHost(config, async ({ port, local }) => {
      const status = (await local('/api/status')).body;
      assert.deepEqual([status.lan_remote_ready, status.lan_warning], [false, sentence], JSON.stringify(config));
      const events = status.events.filter((e) => e.source === 'lan' && e.type === 'startup_notice');
      assert.deepEqual(events.map((e) => e.data.message), [sentence]);
      for (const a of lan.stationAddrs) assert.ok(await refused(a, port), `${a}:${port} accepts connections`);
    });
  }
  // Brackets around an active adapter address are taken off.
  await withLANHost({ bind_address: ` [${lan.stationAddrs[1]}] ` }, async ({ port, local }) => {
    assert.equal((await local('/api/status')).body.lan_remote_bind, `${lan.stationAddrs[1]}:${port}`);
    assert.equal((await remote(lan.stationAddrs[1], port, '/api/ready')).status, 204);
  });
});

test('a save moves the listener to the new adapter, and switching access off closes it', { skip }, async () => {
  await withLANHost({}, async ({ port, local, home }) => {
    const [first, second] = lan.stationAddrs;
    const cookie = { Cookie: `orvex_station_token=${COOKIE_VALUE}` };
    // A connection kept open on the old listener ends with it.
    const agent = new http.Agent({ keepAlive: true });
    await new Promise((resolve, reject) => {
      http.get({ host: first, port, path: '/api/ready', agent }, (res) => res.resume().on('end', resolve)).on('error', reject);
    });
    const current = (await local('/api/config')).body;
    const moved = await local('/api/config', { method: 'POST', body: { ...current, bind_address: second, lan_auth_token: '' } });
    assert.equal(moved.status, 200, JSON.stringify(moved.body));
    assert.match(moved.body.message, /Shack-network access was reapplied using the saved adapter, port, and token\./);
    assert.doesNotMatch(moved.body.message, /needs attention/);
    assert.ok(await refused(first, port));
    await waitFor(() => Object.values(agent.sockets).flat().length === 0 && Object.values(agent.freeSockets).flat().length === 0,
      10000, 'the kept-alive connection to the old listener closing');
    agent.destroy();
    assert.equal((await remote(second, port, '/api/status', { headers: cookie })).status, 200);
    assert.equal((await local('/api/network/adapters')).body.remote_bind, `${second}:${port}`);

    // The same settings again: closed and opened again on the same address and port, still serving.
    const again = await local('/api/config', { method: 'POST', body: { ...current, bind_address: second, lan_auth_token: '' } });
    assert.equal(again.status, 200);
    assert.doesNotMatch(again.body.message, /needs attention/);
    assert.equal((await remote(second, port, '/api/ready')).status, 204);

    const off = await local('/api/config', { method: 'POST', body: { ...current, bind_address: second, allow_shack_network: false, lan_auth_token: '' } });
    assert.equal(off.status, 200);
    assert.ok(await refused(second, port));
    const status = (await local('/api/status')).body;
    assert.deepEqual([status.lan_remote_ready, status.lan_warning],
      [false, 'Shack-network access is off. The local operator window remains available.']);
    assert.ok(!home.readLog().includes(TOKEN), 'the station token is in the log');
  });
});
