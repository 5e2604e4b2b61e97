// The host process from the outside: its replies, its ports, its stop and its log.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import http from 'node:http';
import net from 'node:net';
import { readFileSync, existsSync, statSync } from 'node:fs';
import { makeHome, freePort, portIsFree, startHost, rawRequest, parseResponses, hostBinary } from './helpers/host.mjs';
import { createLoopbackOnlyNamespace, netnsSkipReason } from './helpers/netns.mjs';
import { waitFor, HANG_MS } from './helpers/wait.mjs';
import { absentDisplay } from './helpers/xvfb.mjs';

/** GET (or another method) with headers fetch() would not let us set. */
function request(port, path, { method = 'GET', headers = {}, body } = {}) {
  return new Promise((resolve, reject) => {
    const req = http.request({ host: '127.0.0.1', port, path, method, headers }, (res) => {
      let data = '';
      res.setEncoding('utf8');
      res.on('data', (d) => (data += d));
      res.on('end', () => resolve({ status: res.statusCode, headers: res.headers, body: data }));
    });
    req.on('error', reject);
    if (body !== undefined) req.write(body);
    req.end();
  });
}

async function withHost(options, fn) {
  const home = makeHome();
  const port = options.port ?? (await freePort());
  home.writeConfig(options.config ?? { port });
  const host = startHost(home, options);
  try {
    await host.ready;
    await fn(host, home);
  } finally {
    await host.stop();
    home.cleanup();
  }
}

test('readiness, version and status replies', async () => {
  await withHost({}, async (host) => {
    const ready = await request(host.port, '/api/ready');
    assert.equal(ready.status, 204);
    assert.equal(ready.headers['x-orvex-app'], 'ORVEX Lumivar');
    assert.equal(ready.headers['x-orvex-version'], '1.3.74');
    assert.equal(ready.headers['x-orvex-mode'], 'integration');
    assert.equal(ready.headers['x-orvex-bind'], `127.0.0.1:${host.port}`);
    assert.equal(ready.headers['x-orvex-launch-url'], `http://127.0.0.1:${host.port}/?mode=integration`);
    assert.equal(ready.headers['cache-control'], 'no-store');

    const head = await request(host.port, '/api/ready', { method: 'HEAD' });
    assert.equal(head.status, 204);
    assert.equal(head.headers['x-orvex-app'], 'ORVEX Lumivar');

    for (const method of ['POST', 'DELETE', 'PUT']) {
      const bad = await request(host.port, '/api/ready', { method });
      assert.equal(bad.status, 405, method);
      assert.equal(bad.headers.allow, 'GET, HEAD');
      assert.equal(bad.body, 'method not allowed\n');
      assert.equal(bad.headers['content-type'], 'text/plain; charset=utf-8');
      assert.equal(bad.headers['x-content-type-options'], 'nosniff');
    }

    const version = await request(host.port, '/api/version', { method: 'POST' });
    assert.equal(version.status, 200);
    assert.equal(version.headers['content-type'], 'application/json; charset=utf-8');
    assert.equal(version.headers['x-content-type-options'], 'nosniff');
    assert.ok(version.body.endsWith('}\n'));
    assert.deepEqual(JSON.parse(version.body), {
      base_version: '1.3.74',
      bind: `127.0.0.1:${host.port}`,
      lan_remote_bind: '',
      lan_remote_ready: false,
      local_bind: `127.0.0.1:${host.port}`,
      mode: 'integration',
      name: 'ORVEX Lumivar',
      version: 'Beta v1.3.74',
    });

    const status = await request(host.port, '/api/status');
    const body = JSON.parse(status.body);
    const keys = Object.keys(body);
    assert.deepEqual(keys, [...keys].sort());
    assert.deepEqual(keys.sort(), [
      'active_logger', 'bind', 'cluster_connected', 'cluster_last_error', 'cluster_login_state', 'cluster_redial_attempt', 'events', 'gps',
      'lan_notice', 'lan_remote_bind', 'lan_remote_ready', 'lan_warning', 'last_contact', 'launch_url', 'local_bind',
      'logger_contacts', 'logger_status', 'mode', 'modules', 'network_evidence',
    ]);
    assert.equal(body.lan_notice, 'Remote shack-network access is available only in LAN Mode.');
    assert.equal(Object.keys(body.modules).length, 18);
    assert.equal(body.gps.connected, false);
    // The shack-network notice becomes a start-up event.
    assert.equal(body.events[0].source, 'lan');
    assert.equal(body.events[0].type, 'startup_notice');
  });
});

test('static files come from memory with no-store; unknown paths are 404', async () => {
  await withHost({}, async (host) => {
    const index = await request(host.port, '/');
    assert.equal(index.status, 200);
    assert.equal(index.headers['cache-control'], 'no-store');
    assert.match(index.headers['content-type'], /^text\/html/);
    assert.match(index.body, /<script src="app.js"><\/script>/);
    for (const [path, type] of [['/app.js', /javascript/], ['/styles.css', /css/], ['/places.bin', /^application\/octet-stream$/], ['/worldmap.js', /javascript/]]) {
      const res = await request(host.port, path);
      assert.equal(res.status, 200, path);
      assert.match(res.headers['content-type'], type);
      assert.equal(res.headers['content-encoding'], undefined);
    }
    const built = readFileSync(new URL('../../build/static/app.js', import.meta.url), 'utf8');
    assert.equal((await request(host.port, '/app.js')).body, built);
    for (const path of ['/api/nothing', '/missing.js', '/static/app.js', '/..%2fapp.js']) {
      const res = await request(host.port, path);
      assert.equal(res.status, 404, path);
      assert.equal(res.headers['cache-control'], undefined, 'only stored files carry no-store');
    }
  });
});

test('requests from other web origins and rebinding host names are refused', async () => {
  await withHost({}, async (host) => {
    const cases = [
      [{ Host: `localhost:${host.port}` }, 200],
      [{ Host: `[::1]:${host.port}` }, 200],
      [{ Origin: `http://127.0.0.1:${host.port}` }, 200],
      [{ Host: `attacker.example:${host.port}` }, 403],
      [{ Origin: 'http://attacker.example' }, 403],
      [{ Origin: 'null' }, 403],
    ];
    for (const [headers, want] of cases) {
      const res = await request(host.port, '/api/status', { headers });
      assert.equal(res.status, want, JSON.stringify(headers));
    }
    // The readiness endpoint answers whoever asks.
    const ready = await request(host.port, '/api/ready', { headers: { Host: 'attacker.example' } });
    assert.equal(ready.status, 204);
  });
});

test('configured ports outside 1024-65535 use 17835', { concurrency: false }, async (t) => {
  // In a namespace of its own the default port is free whatever this machine runs; without the rights
  // to make one, the test can only run where 17835 happens to be free.
  const isolated = netnsSkipReason() === '' ? createLoopbackOnlyNamespace() : null;
  if (!isolated && !(await portIsFree(17835))) {
    t.skip('port 17835 is taken on this machine and no network namespace can be made');
    return;
  }
  try {
    for (const port of [0, 80, 70000]) {
      const options = isolated ? { binary: 'ip', args: ['netns', 'exec', isolated.ns, hostBinary] } : {};
      await withHost({ ...options, config: { port } }, async (host) => {
        assert.equal(host.port, 17835, `configured ${port}`);
      });
    }
  } finally {
    isolated?.destroy();
  }
});

test('a port held by another program: a free port instead', async () => {
  const foreign = net.createServer((s) => s.end('HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\n{}'));
  await new Promise((r) => foreign.listen(0, '127.0.0.1', r));
  const port = foreign.address().port;
  try {
    await withHost({ port, config: { port } }, async (host) => {
      assert.ok(host.port && host.port !== port);
      const res = await request(host.port, '/api/version');
      assert.equal(JSON.parse(res.body).bind, `127.0.0.1:${host.port}`);
    });
  } finally {
    foreign.close();
  }
});

test('a second start in the same mode hands over; another mode gets its own server', async () => {
  await withHost({}, async (first, home) => {
    const calls = home.fakeProgram('xdg-open');
    // Browser mode none: nothing opens, the second process ends with status 0.
    const second = startHost(home);
    assert.equal(await second.exited, 0);
    assert.equal(second.url, null);
    assert.match(home.readLog(), /existing integration server 127\.0\.0\.1:\d+ version Beta v1\.3\.74 is ready; reopening it/);
    assert.equal(existsSync(calls), false);

    // The default browser is opened onto the running instance.
    const third = startHost(home, { browserMode: 'default_browser', env: { DISPLAY: absentDisplay(home.root) } });
    assert.equal(await third.exited, 0);
    await waitFor(() => existsSync(calls), HANG_MS, 'the default browser opened');
    assert.equal(readFileSync(calls, 'utf8').trim(), `http://127.0.0.1:${first.port}/?mode=integration`);

    // Safe Mode is another mode: it binds a free port of its own.
    const safe = startHost(home, { args: ['--safe-mode'] });
    await safe.ready;
    try {
      assert.ok(safe.port && safe.port !== first.port);
      const status = JSON.parse((await request(safe.port, '/api/status')).body);
      assert.equal(status.mode, 'safe');
    } finally {
      await safe.stop();
    }
  });
});

test('SIGTERM stops the server gracefully and the process ends with status 0', async () => {
  const home = makeHome();
  const port = await freePort();
  home.writeConfig({ port });
  const host = startHost(home);
  await host.ready;
  // A request in progress on a kept-alive connection does not hold the stop beyond the grace time.
  const keepAlive = new http.Agent({ keepAlive: true });
  await new Promise((r) => http.get({ host: '127.0.0.1', port, path: '/api/status', agent: keepAlive }, (res) => res.resume().on('end', r)));
  const started = Date.now();
  host.proc.kill('SIGTERM');
  assert.equal(await host.exited, 0);
  assert.ok(Date.now() - started < 3500, `stopped after ${Date.now() - started} ms`);
  keepAlive.destroy();
  assert.equal(await portIsFree(port), true);

  const log = home.readLog();
  const lines = log.trim().split('\n');
  for (const line of lines) assert.match(line, /^\d{4}\/\d\d\/\d\d \d\d:\d\d:\d\d \S/);
  assert.match(lines[0], / starting ORVEX Lumivar Beta v1\.3\.74 mode=integration browser=none on linux\/amd64$/);
  assert.ok(lines.some((l) => / integration local listener bound at 127\.0\.0\.1:\d+$/.test(l)));
  assert.ok(lines.some((l) => / integration local listener ready after \d+(ms|\.\d+s|s) \(bind-to-ready \d+(ms|\.\d+s|s)\)$/.test(l)));
  assert.equal(statSync(home.logPath).mode & 0o777, 0o600);
  home.cleanup();
});

test('Safe Mode turns modules off for the run without touching the file', async () => {
  const home = makeHome();
  const port = await freePort();
  const config = { port, allow_shack_network: true, modules: { wsjtx: { enabled: true, port: 2237 } } };
  home.writeConfig(config);
  const before = readFileSync(home.configPath, 'utf8');
  const host = startHost(home, { args: ['--safe'] });
  await host.ready;
  try {
    const status = JSON.parse((await request(host.port, '/api/status')).body);
    assert.equal(status.mode, 'safe');
    assert.equal(status.modules.wsjtx.enabled, false);
    assert.equal(status.lan_notice, 'Safe Mode keeps shack-network access disabled.');
  } finally {
    await host.stop();
  }
  assert.equal(readFileSync(home.configPath, 'utf8'), before);
  home.cleanup();
});

test('malformed requests get their refusal and never stop the server', async () => {
  await withHost({}, async (host) => {
    const p = host.port;
    const built = readFileSync(new URL('../../build/static/app.js', import.meta.url), 'latin1');
    // [request, status, body or null]. Replies to requests that keep the connection open arrive before
    // the exchange times out; refusals close it.
    const junk = [
      ['GARBAGE\r\n\r\n', 400, 'malformed request\n'],
      [`GET /${'a'.repeat(20000)} HTTP/1.1\r\nHost: 127.0.0.1:${p}\r\n\r\n`, 404, '404 page not found\n'],
      [`GET /api/status?${'q=%ff%00&'.repeat(900)} HTTP/1.1\r\nHost: 127.0.0.1:${p}\r\n\r\n`, 200, null],
      [`GET /app.js HTTP/1.1\r\nHost: 127.0.0.1:${p}\r\nRange: bytes=${'1'.repeat(7000)}-\r\n\r\n`, 200, built],
      [`GET /app.js HTTP/1.1\r\nHost: 127.0.0.1:${p}\r\nRange: bytes=${'0-1,'.repeat(1500)}0-1\r\n\r\n`, 200, built],
      [`GET / HTTP/1.1\r\nHost: 127.0.0.1:${p}\r\nX-Big: ${'b'.repeat(100000)}\r\n\r\n`, 431, 'request head too large\n'],
      // A body above what the route reads is left unread: the handler answers without it.
      [`POST /api/version HTTP/1.1\r\nHost: 127.0.0.1:${p}\r\nContent-Length: 99999999999\r\n\r\nxx`, 200, null],
      [`POST /api/status HTTP/1.1\r\nHost: 127.0.0.1:${p}\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\n`, 411, 'request body needs a Content-Length\n'],
      [`POST /api/status HTTP/1.1\r\nHost: 127.0.0.1:${p}\r\nContent-Type: application/json\r\nContent-Length: 5\r\n\r\n{{{{{`, 200, null],
      ['\x00\x01\x02\xff'.repeat(1000), 400, 'malformed request\n'],
    ];
    const replies = await Promise.all(junk.map(([text]) => rawRequest(p, text, 2000)));
    junk.forEach(([text, status, body], i) => {
      const [reply, ...more] = parseResponses(replies[i]);
      const what = JSON.stringify(text.slice(0, 40));
      assert.equal(more.length, 0, what);
      assert.equal(reply?.status, status, what);
      if (body !== null) assert.equal(reply.body, body, what);
    });
    // A body larger than the route reads gets the route's own refusal, not a dropped connection.
    const body = 'x'.repeat(5 << 20);
    const headers = { 'Content-Type': 'application/json', 'Content-Length': body.length };
    const big = await request(p, '/api/window/open', { method: 'POST', body, headers });
    assert.equal(big.status, 400);
    assert.equal(big.body, 'invalid window-session request\n');
    const ready = await request(p, '/api/ready');
    assert.equal(ready.status, 204);
  });
});

test('a failed start is reported on standard error without a desktop, and the exit status is 0', async () => {
  const home = makeHome();
  // Offline Mode needs its per-user folder; a file in its place makes the start fail.
  const { writeFileSync } = await import('node:fs');
  writeFileSync(home.env.LOCALAPPDATA + '/ORVEXLumivar', 'not a folder');
  const host = startHost(home, { args: ['--offline'], env: { DISPLAY: undefined, WAYLAND_DISPLAY: undefined } });
  assert.equal(await host.exited, 0);
  assert.match(host.stderr, /Local \/ Offline Mode could not start/);
  assert.match(host.stderr, /Diagnostic log:\n.*ORVEX_Lumivar\.log/);
  assert.match(home.readLog(), /offline launch failed: /);
  home.cleanup();
});
