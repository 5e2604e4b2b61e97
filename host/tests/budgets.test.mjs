// No client can lock the operator out: floods of slow, idle, non-reading and guessing connections,
// outsized and malformed bodies, and another user's instance on the port, each met while the operator's
// own page keeps being answered.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import http from 'node:http';
import net from 'node:net';
import { execFileSync } from 'node:child_process';
import { readFileSync, readdirSync, readlinkSync, statSync } from 'node:fs';
import { makeHome, freePort, startHost, withHost, hostBinary } from './helpers/host.mjs';
import { createTestNetwork, netnsSkipReason } from './helpers/netns.mjs';
import { freeUDPPort, udpSender } from './helpers/udp.mjs';
import { waitFor, within } from './helpers/wait.mjs';

// Bounds on hangs only, stretched on slow machines and sanitizer builds.
const FACTOR = Number(process.env.LUMIVAR_TEST_TIME_FACTOR) || 1;
const bound = (ms) => ms * FACTOR;
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const underSanitizer = (pid) => /lib[at]san/.test(readFileSync(`/proc/${pid}/maps`, 'utf8'));

/** One request on a fresh connection from `localAddress` (default: the system's choice); resolves to
 *  {status, headers, body, ms}, or {status: 0, error} when it fails or outlasts `timeoutMs`. */
function request(host, port, path, { method = 'GET', headers = {}, body, localAddress, timeoutMs = bound(10000) } = {}) {
  const started = performance.now();
  return new Promise((resolve) => {
    if (body !== undefined) headers = { 'Content-Length': Buffer.byteLength(body), ...headers };
    const req = http.request({ host, port, path, method, headers, agent: false, localAddress }, (res) => {
      let data = '';
      res.setEncoding('utf8');
      res.on('data', (d) => (data += d));
      res.on('end', () => resolve({ status: res.statusCode, headers: res.headers, body: data, ms: performance.now() - started }));
      res.on('error', (error) => resolve({ status: 0, error: error.message }));
    });
    req.setTimeout(timeoutMs, () => req.destroy(new Error('timed out')));
    req.on('error', (error) => resolve({ status: 0, error: error.message }));
    req.end(body);
  });
}

const local = (port, path, init) => request('127.0.0.1', port, path, init);
const json = (value) => ({ method: 'POST', headers: { 'Content-Type': 'application/json' }, body: typeof value === 'string' ? value : JSON.stringify(value) });

function rssKiB(pid) {
  return Number(readFileSync(`/proc/${pid}/status`, 'utf8').match(/VmRSS:\s+(\d+) kB/)[1]);
}

function socketCount(pid) {
  let n = 0;
  for (const fd of readdirSync(`/proc/${pid}/fd`)) {
    try {
      if (readlinkSync(`/proc/${pid}/fd/${fd}`).startsWith('socket:')) n += 1;
    } catch {
      // closed meanwhile
    }
  }
  return n;
}

/**
 * A flood of `count` connections to host:port, each made by `open(sock)` once connected. A closed one is
 * opened again after `reconnectMs` while the flood runs (as an attacker would). stop() ends it all.
 */
function flood({ host = '127.0.0.1', port, count, open, reconnectMs = 200, localAddress }) {
  const socks = new Set();
  let running = true;
  const connectOne = () => {
    if (!running) return;
    const sock = net.connect({ host, port, localAddress }, () => open(sock));
    sock.on('error', () => {});
    sock.on('close', () => {
      socks.delete(sock);
      if (running) setTimeout(connectOne, reconnectMs);
    });
    socks.add(sock);
  };
  for (let i = 0; i < count; i += 1) connectOne();
  return {
    socks,
    stop() {
      running = false;
      for (const s of socks) s.destroy();
    },
  };
}

/** Probes `path` every `everyMs` for `forMs` (each probe bounded); resolves to the results. */
async function probeWhile(port, path, forMs, everyMs = 250) {
  const results = [];
  const end = Date.now() + forMs;
  while (Date.now() < end) {
    results.push(await local(port, path));
    await sleep(everyMs);
  }
  return results;
}

test('600 slow bodies, 530 clients that never read, 600 silent ones: every local probe is answered', { timeout: bound(180000) }, async () => {
  await withHost({}, async (host) => {
    const port = host.port;
    const pid = host.proc.pid;
    // Bodies of /api/config announced at its limit and sent one byte a second, reconnecting when closed.
    const head = `POST /api/config HTTP/1.1\r\nHost: 127.0.0.1:${port}\r\nContent-Type: application/json\r\nContent-Length: 1048576\r\n\r\n{`;
    const slow = flood({ port, count: 600, open: (sock) => sock.write(head) });
    const drip = setInterval(() => {
      for (const s of slow.socks) if (!s.destroyed && s.writable) s.write(' ');
    }, 1000);
    try {
      await waitFor(() => slow.socks.size >= 600, bound(20000), 'the slow clients connecting');
      const probes = await probeWhile(port, '/api/status', 8000);
      const answered = probes.filter((r) => r.status === 200).length;
      console.log(`beside 600 slow bodies: ${answered} of ${probes.length} probes answered, worst ${Math.max(...probes.map((r) => r.ms ?? 0)).toFixed(0)} ms`);
      assert.equal(answered, probes.length, JSON.stringify(probes.filter((r) => r.status !== 200).slice(0, 3)));
      // The budget holds: the host keeps about its 512 connections, not every one that arrives.
      await waitFor(() => socketCount(pid) < 600, bound(20000), 'the connection count settling under the budget');
    } finally {
      clearInterval(drip);
      slow.stop();
    }

    // Clients that ask for the largest file and never read a byte of it.
    const stalled = flood({ port, count: 530, open: (sock) => {
      sock.pause();
      sock.write(`GET /places.bin HTTP/1.1\r\nHost: 127.0.0.1:${port}\r\n\r\n`);
    } });
    try {
      await waitFor(() => stalled.socks.size >= 530, bound(20000), 'the non-reading clients connecting');
      const probes = await probeWhile(port, '/api/status', 8000);
      const answered = probes.filter((r) => r.status === 200).length;
      console.log(`beside 530 non-reading clients: ${answered} of ${probes.length} probes answered`);
      assert.equal(answered, probes.length, JSON.stringify(probes.filter((r) => r.status !== 200).slice(0, 3)));
    } finally {
      stalled.stop();
    }

    // Clients that connect and send nothing, more than the budget, reconnecting when closed.
    const silent = flood({ port, count: 600, open: () => {} });
    try {
      await waitFor(() => silent.socks.size >= 600, bound(20000), 'the silent clients connecting');
      const probes = await probeWhile(port, '/api/status', 4000);
      const answered = probes.filter((r) => r.status === 200).length;
      console.log(`beside 600 silent clients: ${answered} of ${probes.length} probes answered`);
      assert.equal(answered, probes.length, JSON.stringify(probes.filter((r) => r.status !== 200).slice(0, 3)));
    } finally {
      silent.stop();
    }
  });
});

test('configuration refusals: all-interface module addresses, a non-object body, ports out of range, deep nesting', { timeout: bound(90000) }, async () => {
  const udpPort = await freeUDPPort();
  // A stored configuration that asks for an all-interface listener is not obeyed either.
  await withHost({ config: { callsign: 'K1ABC', grid: 'FN42', modules: { generic_udp: { enabled: true, address: '0.0.0.0', port: udpPort } } } }, async (host) => {
    const port = host.port;
    const status = JSON.parse((await local(port, '/api/status')).body);
    assert.notEqual(status.logger_status.generic_udp, 'listening');

    const cases = [
      [{ modules: { wsjtx: { enabled: true, address: '0.0.0.0', port: udpPort } } }, 'All-interface binding is refused; choose a specific adapter address.'],
      [{ modules: { n1mm: { enabled: true, address: '::', port: udpPort } } }, 'All-interface binding is refused; choose a specific adapter address.'],
      ['null', 'Invalid configuration'],
      ['"K1ABC"', 'Invalid configuration'],
      [{ port: -1 }, 'Server port must be 1024-65535'],
      [{ port: 70000 }, 'Server port must be 1024-65535'],
    ];
    for (const [body, refusal] of cases) {
      const res = await local(port, '/api/config', json(body));
      assert.deepEqual([res.status, res.body], [400, `${refusal}\n`], JSON.stringify(body));
    }
    const kept = JSON.parse((await local(port, '/api/config')).body);
    assert.deepEqual([kept.callsign, kept.grid, kept.port], ['K1ABC', 'FN42', port]);

    // Nesting far past any real settings, within the body limit: refused without building a tree.
    const deep = '['.repeat(400000) + ']'.repeat(400000);
    for (let i = 0; i < 2; i += 1) assert.equal((await local(port, '/api/config', json(deep))).status, 400);
    const rssBefore = rssKiB(host.proc.pid);
    const replies = await Promise.all(Array.from({ length: 16 }, () => local(port, '/api/config', json(deep))));
    assert.deepEqual(replies.map((r) => r.status), Array(16).fill(400));
    const grown = rssKiB(host.proc.pid) - rssBefore;
    console.log(`16 deeply nested bodies: resident size grew by ${grown} KiB`);
    if (!underSanitizer(host.proc.pid)) assert.ok(grown < 32768, `resident size grew by ${grown} KiB`);
  });
});

test('GPS ports: the terminal and consoles are refused, and no refusal tells what is at a path', { timeout: bound(60000) }, async () => {
  await withHost({}, async (host) => {
    const connect = (port) => local(host.port, '/api/gps/connect', json({ port, baud: 4800 }));
    for (const console of ['/dev/tty', '/dev/console', '/dev/tty0']) {
      const res = await connect(console);
      assert.equal(res.status, 400, console);
      assert.ok(/console or this program's own terminal|not a serial device/.test(res.body), res.body);
    }
    // A file, a folder and nothing at all read the same.
    const home = process.env.HOME || '/root';
    const answers = await Promise.all(['/etc/passwd', home, '/nonexistent/device'].map(connect));
    assert.deepEqual(answers.map((r) => [r.status, r.body.replace(/^\S+/, '<path>')]), Array(3).fill([400, '<path> is not a serial device\n']));
  });
});

test('600 datagrams of 64 KB keep every event and /api/status small', { timeout: bound(120000) }, async () => {
  const udpPort = await freeUDPPort();
  await withHost({ config: { modules: { generic_udp: { enabled: true, address: '127.0.0.1', port: udpPort } } } }, async (host) => {
    const tx = await udpSender();
    try {
      const payload = Buffer.alloc(65000, 'x');
      const lastSeq = async () => JSON.parse((await local(host.port, '/api/status')).body).events.at(-1)?.seq ?? 0;
      // Three at a time (what a receive buffer holds), each three stored before the next: what is
      // measured here is storage, not loss in a slow (sanitizer) build.
      for (let i = 0; i < 600; i += 3) {
        const before = await lastSeq();
        for (let k = 0; k < 3; k += 1) await tx.send(payload, udpPort);
        const until = Date.now() + bound(2000);
        while ((await lastSeq()) < before + 3 && Date.now() < until) await sleep(5);
      }
      let status;
      await waitFor(async () => {
        status = await local(host.port, '/api/status');
        return status.status === 200 && JSON.parse(status.body).events.length >= 100;
      }, bound(20000), 'the datagrams arriving');
      console.log(`/api/status after 600 datagrams of 64 KB: ${status.body.length} bytes; resident size ${rssKiB(host.proc.pid)} KiB`);
      assert.ok(status.body.length < 1 << 20, `status is ${status.body.length} bytes`);
      const last = JSON.parse(status.body).events.at(-1);
      assert.match(last.raw, /^x+ … \[cut from 65000 bytes\]$/);
    } finally {
      await tx.close();
    }
  });
});

test("another user's instance on the port is not taken for ours: the second start gets its own", { timeout: bound(60000) }, async () => {
  const port = await freePort();
  const first = makeHome();
  const second = makeHome();
  first.writeConfig({ port });
  second.writeConfig({ port });
  const a = startHost(first);
  let b;
  try {
    await a.ready;
    assert.equal(a.port, port);
    b = startHost(second);
    await within(b.ready, bound(20000));
    assert.ok(b.port && b.port !== port, `second start: ${b.stdout} ${b.stderr}`);
    assert.match(second.readLog(), /not handing over to the listener at 127\.0\.0\.1:\d+: listener is an instance of another user/);
    // Each user's secret is private to that user.
    for (const home of [first, second]) {
      const mode = (statSync(`${home.env.LOCALAPPDATA}/ORVEXLumivar/instance-key`).mode & 0o777).toString(8);
      assert.equal(mode, '600');
    }
  } finally {
    await b?.stop();
    await a.stop();
    first.cleanup();
    second.cleanup();
  }
});

// ---- from another computer of the shack network ----

const skip = netnsSkipReason() || false;
const TOKEN = 'budget-token-7';
let lan;
before(() => {
  if (!skip) lan = createTestNetwork();
});
after(() => lan?.destroy());

test('600 wrong logins and 600 slow login bodies from another computer lock out neither this computer nor the right token', { skip, timeout: bound(180000) }, async () => {
  // A second address on the other computer: the operator's own laptop beside the guesser.
  const parts = lan.peerAddr.split('.');
  const laptop = [...parts.slice(0, 3), Number(parts[3]) + 4].join('.');
  execFileSync('ip', ['addr', 'add', `${laptop}/29`, 'dev', lan.peerIf]);
  const home = makeHome();
  const port = await freePort();
  const station = lan.stationAddrs[0];
  home.writeConfig({ port, allow_shack_network: true, bind_address: station, lan_auth_token: TOKEN });
  const host = startHost(home, { binary: 'ip', args: ['netns', 'exec', lan.ns, hostBinary, '--lan-mode'] });
  const form = (token) => ({ method: 'POST', headers: { 'Content-Type': 'application/x-www-form-urlencoded' }, body: `token=${encodeURIComponent(token)}` });
  const login = (token, localAddress) => request(station, port, '/login', { ...form(token), localAddress });
  let guessing;
  let slow;
  let poller;
  try {
    await host.ready;
    assert.ok(host.port, `host did not start: ${host.stderr}`);
    // The operator's page on this computer polls its status the whole time (from inside the namespace).
    const pollFor = bound(30000);
    const script = `const end = Date.now() + ${pollFor}; const out = [];
      while (Date.now() < end) {
        const t = performance.now(); let ok = false;
        try { const r = await fetch('http://127.0.0.1:${port}/api/status', { signal: AbortSignal.timeout(${bound(5000)}) }); ok = r.status === 200; await r.text(); } catch {}
        out.push({ ok, ms: Math.round(performance.now() - t) }); await new Promise((r) => setTimeout(r, 250));
      }
      process.stdout.write(JSON.stringify(out));`;
    poller = lan.exec(process.execPath, ['--input-type=module', '-e', script]);

    // 600 wrong logins at once, again as soon as each is answered, and 600 login bodies a byte a second.
    let wrongSent = 0;
    let stopGuessing = false;
    const guess = async () => {
      while (!stopGuessing) {
        wrongSent += 1;
        await login('not-the-token', lan.peerAddr);
        await sleep(1000);
      }
    };
    guessing = Array.from({ length: 600 }, guess);
    const slowHead = `POST /login HTTP/1.1\r\nHost: ${station}:${port}\r\nContent-Type: application/x-www-form-urlencoded\r\nContent-Length: 1000\r\n\r\ntoken=`;
    slow = flood({ host: station, port, count: 600, localAddress: lan.peerAddr, open: (sock) => sock.write(slowHead) });
    const drip = setInterval(() => {
      for (const s of slow.socks) if (!s.destroyed && s.writable) s.write('x');
    }, 1000);

    // During the attack: the right token from the laptop logs in.
    await sleep(3000);
    const during = [];
    for (let i = 0; i < 5; i += 1) {
      during.push(await login(TOKEN, laptop));
      await sleep(1000);
    }
    stopGuessing = true;
    clearInterval(drip);
    slow.stop();
    await Promise.all(guessing);
    const stoppedAt = Date.now();
    assert.deepEqual(during.map((r) => r.status), Array(5).fill(302), JSON.stringify(during.map((r) => r.error ?? r.body?.slice(0, 80))));

    // Within 5 s after: the right token logs in from the guesser's own address too, once its wait is over.
    let after;
    for (let attempt = 0; attempt < 10; attempt += 1) {
      after = await login(TOKEN, lan.peerAddr);
      if (after.status === 302) break;
      assert.equal(after.status, 429, after.error ?? after.body);
      const wait = Number(after.headers['retry-after']);
      assert.ok(wait >= 1 && wait <= 5, `Retry-After ${wait}`);
      await sleep(wait * 1000);
    }
    assert.equal(after.status, 302, `the right token after the attack: ${after.status}`);
    assert.ok(Date.now() - stoppedAt <= 5000 + bound(1000), `logged in ${Date.now() - stoppedAt} ms after the attack`);
    assert.equal((await login(TOKEN, laptop)).status, 302);

    const polls = JSON.parse(await poller);
    const failed = polls.filter((p) => !p.ok);
    console.log(`${wrongSent} wrong logins and 600 slow login bodies: ${polls.length - failed.length} of ${polls.length} local probes answered, worst ${Math.max(...polls.map((p) => p.ms))} ms`);
    assert.equal(failed.length, 0);
  } finally {
    slow?.stop();
    await host.stop();
    home.cleanup();
  }
});
