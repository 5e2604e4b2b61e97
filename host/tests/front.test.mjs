// The HTTP front under the clients an operator's machine really meets: slow and idle connections,
// oversized bodies from foreign pages, pipelined requests, malformed heads, and a damaged start-up
// environment.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import http from 'node:http';
import net from 'node:net';
import { execFileSync, spawnSync } from 'node:child_process';
import { readFileSync, writeFileSync, existsSync, utimesSync } from 'node:fs';
import path from 'node:path';
import { makeHome, freePort, startHost, parseResponses, withHost } from './helpers/host.mjs';
import { waitFor, within, scaled, HANG_MS } from './helpers/wait.mjs';

/** One request over a fresh connection (no keep-alive); resolves with status, body and duration. */
function get(port, path, { method = 'GET', headers = {}, body } = {}) {
  const started = performance.now();
  return new Promise((resolve, reject) => {
    if (body !== undefined) headers = { 'Content-Length': Buffer.byteLength(body), ...headers };
    const req = http.request({ host: '127.0.0.1', port, path, method, headers, agent: false }, (res) => {
      let data = '';
      res.setEncoding('latin1');
      res.on('data', (d) => (data += d));
      res.on('end', () => resolve({ status: res.statusCode, headers: res.headers, body: data, ms: performance.now() - started }));
    });
    req.on('error', reject);
    if (body !== undefined) req.write(body);
    req.end();
  });
}

/** Sends raw bytes; resolves with what came back and whether the server closed the connection. */
function exchange(port, text, timeoutMs = 5000) {
  return new Promise((resolve) => {
    const sock = net.connect(port, '127.0.0.1');
    let data = '';
    let closed = false;
    const done = () => {
      sock.destroy();
      resolve({ data, closed, replies: parseResponses(data) });
    };
    sock.setTimeout(timeoutMs, done);
    sock.on('data', (d) => (data += d.toString('latin1')));
    sock.on('end', () => {
      closed = true;
      done();
    });
    sock.on('error', done);
    sock.write(Buffer.from(text, 'latin1'));
  });
}

function connectAll(port, count) {
  return Promise.all(
    Array.from({ length: count }, () => new Promise((resolve) => {
      const sock = net.connect(port, '127.0.0.1', () => resolve(sock));
      sock.on('error', () => {});
    })),
  );
}

function rssKiB(pid) {
  return Number(readFileSync(`/proc/${pid}/status`, 'utf8').match(/VmRSS:\s+(\d+) kB/)[1]);
}

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

test('slow and idle connections never stall the server; slow heads are cut at 8 s; Exit works throughout', { timeout: scaled(90000) }, async () => {
  await withHost({}, async (host) => {
    const port = host.port;
    // 64 clients that send one header line every 2 s and never finish their head, beside 440 that
    // send nothing at all (together just under the connection budget, so that no slow head is pushed
    // out to make room: budgets.test.mjs floods past it).
    const dribblers = await connectAll(port, 64);
    const dribbleStart = performance.now();
    const closedAfter = dribblers.map((sock) => new Promise((resolve) => sock.on('close', () => resolve(performance.now() - dribbleStart))));
    for (const sock of dribblers) sock.write('GET /api/status HTTP/1.1\r\n');
    let line = 0;
    const dribble = setInterval(() => {
      line += 1;
      for (const sock of dribblers) if (!sock.destroyed) sock.write(`X-Dribble-${line}: y\r\n`);
    }, 2000);
    const idle = await connectAll(port, 440);
    try {
      const times = [];
      for (let i = 0; i < 20; i++) {
        const res = await get(port, '/api/status');
        assert.equal(res.status, 200);
        times.push(res.ms);
        await sleep(200);
      }
      const worst = Math.max(...times);
      console.log(`/api/status beside 64 slow heads and 440 idle connections: worst ${worst.toFixed(1)} ms, median ${times.sort((a, b) => a - b)[10].toFixed(1)} ms`);
      // The goal is 100 ms; the bound is loose so that a loaded machine or a sanitizer build passes.
      assert.ok(worst < 1000, `slowest answer ${worst.toFixed(0)} ms`);

      const cut = await Promise.all(closedAfter.map((p) => Promise.race([p, sleep(20000).then(() => Infinity)])));
      const first = Math.min(...cut);
      const last = Math.max(...cut);
      console.log(`slow heads closed after ${(first / 1000).toFixed(2)}-${(last / 1000).toFixed(2)} s`);
      assert.ok(first >= 7500, `a slow head was cut after ${first.toFixed(0)} ms`);
      assert.ok(last < 14000, `a slow head lasted ${last.toFixed(0)} ms`);

      // A new wave of slow and idle clients, then Exit: answered, and the process ends.
      const more = [...(await connectAll(port, 64)), ...(await connectAll(port, 100))];
      for (const sock of more.slice(0, 64)) sock.write('GET / HTTP/1.1\r\nX-A: 1\r\n');
      const exit = await get(port, '/api/exit', { method: 'POST' });
      assert.equal(exit.status, 200);
      const exitCode = await Promise.race([host.exited, sleep(6000).then(() => 'still running')]);
      assert.equal(exitCode, 0);
      for (const sock of more) sock.destroy();
    } finally {
      clearInterval(dribble);
      for (const sock of [...dribblers, ...idle]) sock.destroy();
    }
  });
});

test('the head time counts from the connection, not from the first byte', { timeout: scaled(90000) }, async () => {
  await withHost({}, async (host) => {
    // Clients silent for 6 s that then dribble a head: cut about 8 s after connecting (14 s if the
    // time counted from their first byte). Few of them, so that no connection cap closes one first.
    const latecomers = await connectAll(host.port, 4);
    const start = performance.now();
    const closed = latecomers.map((sock) => new Promise((resolve) => sock.on('close', () => resolve(performance.now() - start))));
    let dribble;
    const begin = setTimeout(() => {
      for (const sock of latecomers) if (!sock.destroyed) sock.write('GET /api/status HTTP/1.1\r\n');
      dribble = setInterval(() => {
        for (const sock of latecomers) if (!sock.destroyed) sock.write('X-Late: y\r\n');
      }, 1000);
    }, 6000);
    try {
      const cut = await Promise.all(closed.map((p) => Promise.race([p, sleep(30000).then(() => Infinity)])));
      assert.ok(Math.min(...cut) >= 7500, `a late head was cut after ${Math.min(...cut).toFixed(0)} ms`);
      assert.ok(Math.max(...cut) < 12500, `a late head lasted ${Math.max(...cut).toFixed(0)} ms from its connection`);
    } finally {
      clearTimeout(begin);
      clearInterval(dribble);
      for (const sock of latecomers) sock.destroy();
    }
  });
});

test('foreign-Host POSTs of 4 MiB are refused without their bodies being kept', { timeout: scaled(60000) }, async () => {
  await withHost({}, async (host) => {
    const port = host.port;
    const body = Buffer.alloc(4 << 20, 'x');
    const attack = () => get(port, '/api/status', { method: 'POST', body, headers: { Host: `attacker.example:${port}`, 'Content-Type': 'application/json' } });
    // Warm up the paths a refusal takes on every I/O thread, then measure.
    for (let i = 0; i < 8; i++) assert.equal((await attack()).status, 403);
    await sleep(300);
    const before = rssKiB(host.proc.pid);
    const replies = await Promise.all(Array.from({ length: 16 }, attack));
    assert.deepEqual(replies.map((r) => r.status), Array(16).fill(403));
    assert.equal(replies[0].body, 'Shack-network access is disabled on the local operator computer.\n');
    await sleep(300);
    const after = rssKiB(host.proc.pid);
    console.log(`resident size ${before} KiB before, ${after} KiB after 16 refused 4 MiB bodies`);
    // Under AddressSanitizer freed memory sits in quarantine and shadow pages count as resident, so the
    // figure says nothing there; the release build is what is held to the bound.
    if (!readFileSync(`/proc/${host.proc.pid}/maps`, 'utf8').includes('libasan')) {
      assert.ok(after - before < 4096, `resident size grew by ${after - before} KiB`);
    }
  });
});

test('ten pipelined requests get ten answers in order', { timeout: scaled(60000) }, async () => {
  await withHost({}, async (host) => {
    const port = host.port;
    const plan = [
      ['/api/ready', 204], ['/api/version', 200], ['/missing', 404], ['/api/version', 200], ['/api/ready', 204],
      ['/missing', 404], ['/missing', 404], ['/api/version', 200], ['/api/ready', 204], ['/api/version', 200],
    ];
    const text = plan.map(([p], i) => `GET ${p}?n=${i} HTTP/1.1\r\nHost: 127.0.0.1:${port}\r\n${i === 9 ? 'Connection: close\r\n' : ''}\r\n`).join('');
    const { replies, closed } = await exchange(port, text);
    assert.deepEqual(replies.map((r) => r.status), plan.map(([, s]) => s));
    assert.equal(JSON.parse(replies[1].body).name, 'ORVEX Lumivar');
    assert.ok(closed, 'the last request asked to close');
  });
});

test('admission is decided from the head: malformed and foreign heads are refused at once and closed', { timeout: scaled(60000) }, async () => {
  await withHost({}, async (host) => {
    const port = host.port;
    const ours = `Host: 127.0.0.1:${port}\r\n`;
    const own = `Origin: http://127.0.0.1:${port}\r\n`;
    const refusedPage = 'Requests from other web pages are not accepted.\n';
    const rows = [
      // [what, head, status, body]
      ['duplicate Host, ours first', `GET /api/status HTTP/1.1\r\n${ours}Host: attacker.example\r\n\r\n`, 400, 'duplicate Host header\n'],
      ['duplicate Host, ours second', `GET /api/status HTTP/1.1\r\nHost: attacker.example\r\n${ours}\r\n`, 400, 'duplicate Host header\n'],
      ['NUL inside Host', `GET /api/status HTTP/1.1\r\nHost: 127.0.0.1:${port}\x00.attacker.example\r\n\r\n`, 400, null],
      ['empty Origin', `GET /api/status HTTP/1.1\r\n${ours}Origin:\r\n\r\n`, 403, refusedPage],
      ['two Origins, ours first', `GET /api/status HTTP/1.1\r\n${ours}${own}Origin: http://attacker.example\r\n\r\n`, 403, refusedPage],
      ['two identical own Origins', `GET /api/status HTTP/1.1\r\n${ours}${own}${own}\r\n`, 403, refusedPage],
      ['Origin with a control byte', `GET /api/status HTTP/1.1\r\n${ours}Origin: http://127.0.0.1:${port}\x01\r\n\r\n`, 400, null],
      ['negative length', `POST /api/window/open HTTP/1.1\r\n${ours}Content-Length: -1\r\n\r\n`, 400, 'invalid Content-Length\n'],
      ['non-numeric length', `POST /api/window/open HTTP/1.1\r\n${ours}Content-Length: 12abc\r\n\r\n`, 400, 'invalid Content-Length\n'],
      ['length past 64 bits', `POST /api/window/open HTTP/1.1\r\n${ours}Content-Length: 100000000000000000000\r\n\r\n`, 400, 'invalid Content-Length\n'],
      ['two different lengths', `POST /api/window/open HTTP/1.1\r\n${ours}Content-Length: 5\r\nContent-Length: 6\r\n\r\n`, 400, 'invalid Content-Length\n'],
      ['length above the route limit', `POST /api/window/open HTTP/1.1\r\n${ours}Content-Type: application/json\r\nContent-Length: 999999999\r\n\r\n{}`, 400, 'invalid window-session request\n'],
      ['body that is neither JSON nor a form', `POST /api/window/open HTTP/1.1\r\n${ours}Content-Type: text/plain\r\nContent-Length: 17\r\n\r\n{"id":"abcdefgh"}`, 400, 'invalid window-session request\n'],
      ['chunked body', `POST /api/window/open HTTP/1.1\r\n${ours}Transfer-Encoding: chunked\r\n\r\n`, 411, 'request body needs a Content-Length\n'],
      ['foreign Host with a large body', `POST /api/exit HTTP/1.1\r\nHost: attacker.example\r\nContent-Length: 4194304\r\n\r\n`, 403, null],
      ['proxy-form target', `GET http://127.0.0.1:${port}/api/status HTTP/1.1\r\n${ours}\r\n`, 400, 'request target must be a path\n'],
    ];
    const results = await Promise.all(rows.map(([, head]) => exchange(port, head)));
    rows.forEach(([what, , status, body], i) => {
      const { replies, closed } = results[i];
      assert.equal(replies.length, 1, `${what}: ${JSON.stringify(results[i].data.slice(0, 80))}`);
      assert.equal(replies[0].status, status, what);
      if (body !== null) assert.equal(replies[0].body, body, what);
      assert.equal(replies[0].headers.connection, 'close', what);
      assert.ok(closed, `${what}: the connection stays open`);
    });
    // The server is unharmed and still admits its own page.
    assert.equal((await get(port, '/api/status', { headers: { Origin: `http://127.0.0.1:${port}` } })).status, 200);
  });
});

test('Range requests get the whole stored file under 200', { timeout: scaled(60000) }, async () => {
  await withHost({}, async (host) => {
    const whole = readFileSync(new URL('../../build/static/styles.css', import.meta.url), 'latin1');
    for (const range of ['bytes=0-3', 'bytes=-5', 'bytes=0-1,4-7', `bytes=${whole.length + 10}-`]) {
      const res = await get(host.port, '/styles.css', { headers: { Range: range } });
      assert.equal(res.status, 200, range);
      assert.equal(res.headers['content-range'], undefined, range);
      assert.equal(res.body.length, whole.length, range);
    }
  });
});

test('start-up hygiene: a FIFO at the log path does not hang start-up; stale save files are removed', { timeout: scaled(4 * HANG_MS) }, async () => {
  const home = makeHome();
  try {
    const port = await freePort();
    home.writeConfig({ port });
    execFileSync('mkfifo', [home.logPath]);
    // One left by a save that was killed long ago, one that may belong to a save in progress.
    const dir = path.dirname(home.configPath);
    const stale = path.join(dir, 'integration-config.json.tmp-Ab12Cd');
    const fresh = path.join(dir, 'integration-config.json.tmp-Ef34Gh');
    const foreign = path.join(dir, 'notes.tmp-Ab12Cd');
    // Written just now by a save whose process was killed (whatever the age, its owner is gone), and
    // by one whose process still runs.
    const deadPid = spawnSync(process.execPath, ['-e', '']).pid;
    const orphan = path.join(dir, `integration-config.json.tmp-${deadPid}-Ij56Kl`);
    const running = path.join(dir, `integration-config.json.tmp-${process.pid}-Mn78Op`);
    for (const f of [stale, fresh, foreign, orphan, running]) writeFileSync(f, '{"port":1}');
    const old = new Date(Date.now() - 3600e3);
    utimesSync(stale, old, old);
    utimesSync(foreign, old, old);
    const host = startHost(home);
    const started = await within(host.ready.then(() => 'ready'), 30000);
    try {
      assert.equal(started, 'ready');
      assert.equal(host.port, port);
      // The two pipes are not ordered: the warning may reach us after the ready line.
      await waitFor(() => /diagnostic log not used: .*ORVEX_Lumivar\.log/.test(host.stderr), HANG_MS, 'the warning about the log');
      assert.equal(existsSync(stale), false);
      assert.equal(existsSync(fresh), true);
      assert.equal(existsSync(foreign), true);
      assert.equal(existsSync(orphan), false);
      assert.equal(existsSync(running), true);
    } finally {
      host.proc.kill('SIGTERM');
      const stopped = await within(host.exited, 30000);
      if (stopped !== 0) host.proc.kill('SIGKILL');
      assert.equal(stopped, 0);
    }
  } finally {
    home.cleanup();
  }
});
