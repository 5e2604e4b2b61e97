// Window sessions, managed shutdown, exit and mode switching, seen from outside the process.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync, readFileSync, statSync, mkdirSync } from 'node:fs';
import path from 'node:path';
import { makeHome, freePort, startHost, portIsFree } from './helpers/host.mjs';
import { waitFor, within, scaled, HANG_MS } from './helpers/wait.mjs';
import { absentDisplay } from './helpers/xvfb.mjs';

/**
 * Injected timings (milliseconds). Each test shortens only the rules it is about and leaves the others
 * far out of reach, so that on a slow machine one rule never stops the host in place of another.
 */
function timings({ grace = 600, firstWindow = 60000, stale = 60000, sweep = 100 } = {}) {
  return `grace=${grace},first_window=${firstWindow},stale=${stale},sweep=${sweep}`;
}
// Generous bounds for a host to end once it should: reached at once on a quick machine.
const EXIT_MS = 15000;

async function post(base, route, body, headers = { 'Content-Type': 'application/json' }) {
  const res = await fetch(base + route, { method: 'POST', headers, body: body === undefined ? undefined : JSON.stringify(body) });
  return { status: res.status, text: await res.text() };
}

async function managedHost(testTimings = timings()) {
  const home = makeHome();
  home.fakeProgram('xdg-open'); // the "browser" opens nothing: sessions come from the test
  home.writeConfig({ port: await freePort() });
  const host = startHost(home, { browserMode: 'default_browser', env: { DISPLAY: absentDisplay(home.root), LUMIVAR_TEST_TIMINGS: testTimings } });
  await host.ready;
  return { home, host };
}

test('window-session requests are checked', async () => {
  const { home, host } = await managedHost();
  try {
    const cases = [
      [{ id: 'abcdefg' }, 400, 'invalid window-session id\n'],
      [{ id: 'x'.repeat(129) }, 400, 'invalid window-session id\n'],
      [{ id: 42 }, 400, 'invalid window-session request\n'],
      ['not an object', 400, 'invalid window-session request\n'],
    ];
    for (const [body, status, text] of cases) {
      const res = await post(host.base, '/api/window/open', body);
      assert.deepEqual([res.status, res.text], [status, text], JSON.stringify(body));
    }
    const plain = await post(host.base, '/api/window/open', { id: 'abcdefgh' }, { 'Content-Type': 'text/plain' });
    assert.deepEqual([plain.status, plain.text], [400, 'invalid window-session request\n']);
    const get = await fetch(host.base + '/api/window/open');
    assert.deepEqual([get.status, await get.text()], [405, 'POST required\n']);
    const ok = await post(host.base, '/api/window/open', { id: '  session-one  ' });
    assert.deepEqual(JSON.parse(ok.text), { local_windows: 1, ok: true });
  } finally {
    await host.stop();
    home.cleanup();
  }
});

test('closing the last window stops the server after the grace; a reload or a second window does not', async () => {
  const { home, host } = await managedHost();
  try {
    await post(host.base, '/api/window/open', { id: 'window-aaaa' });
    assert.equal(JSON.parse((await post(host.base, '/api/window/open', { id: 'window-bbbb' })).text).local_windows, 2);
    assert.equal((await post(host.base, '/api/window/close', { id: 'window-aaaa' })).status, 204);
    // A reload of the other window: close, then open again within the grace.
    await post(host.base, '/api/window/close', { id: 'window-bbbb' });
    await post(host.base, '/api/window/open', { id: 'window-bbbb' });
    // Three graces later the timer armed by the close has long come and gone without effect.
    assert.equal(await within(host.exited, 1800), 'still running');
    // The old page's last heartbeat and goodbye arriving after the new page's hello leave the new
    // session alone.
    await post(host.base, '/api/window/open', { id: 'window-bbbb', instance: '1700000002000.5' });
    await post(host.base, '/api/window/ping', { id: 'window-bbbb', instance: '1700000001000.25' });
    assert.equal((await post(host.base, '/api/window/close', { id: 'window-bbbb', instance: '1700000001000.25' })).status, 204);
    assert.equal(await within(host.exited, 1800), 'still running');
    await post(host.base, '/api/window/ping', { id: 'window-bbbb' });
    const closedAt = Date.now();
    await post(host.base, '/api/window/close', { id: 'window-bbbb' });
    assert.equal(await within(host.exited, EXIT_MS), 0);
    assert.ok(Date.now() - closedAt >= 550, 'waited for the grace');
    assert.match(home.readLog(), /last local operator window closed; stopping integration server/);
  } finally {
    await host.stop();
    home.cleanup();
  }
});

test('a close timer armed before the window came back never stops the server', async () => {
  // Close, reopen, close again halfway through the first close's grace, reopen a quarter-grace after
  // it ended: the first timer then finds the table empty, but it belongs to an older generation of the
  // table and must not fire; the second finds the window back. The margins are a quarter grace each.
  const grace = scaled(4000);
  const { home, host } = await managedHost(timings({ grace }));
  const sleepUntil = (t) => new Promise((r) => setTimeout(r, Math.max(0, t - Date.now())));
  try {
    await post(host.base, '/api/window/open', { id: 'window-gen' });
    await post(host.base, '/api/window/close', { id: 'window-gen' });
    const firstClose = Date.now();
    await post(host.base, '/api/window/open', { id: 'window-gen' });
    await sleepUntil(firstClose + grace / 2);
    await post(host.base, '/api/window/close', { id: 'window-gen' });
    await sleepUntil(firstClose + grace * 1.25);
    await post(host.base, '/api/window/open', { id: 'window-gen' });
    assert.equal(await within(host.exited, 8000), 'still running');
    assert.doesNotMatch(home.readLog(), /last local operator window closed/);
  } finally {
    await host.stop();
    home.cleanup();
  }
});

test('no window within the first-window time stops the server; a silent window is swept', async () => {
  const first = await managedHost(timings({ firstWindow: 1500 }));
  assert.equal(await within(first.host.exited, EXIT_MS), 0);
  assert.match(first.home.readLog(), /no local operator window connected within 1 seconds; stopping integration server/);
  first.home.cleanup();

  const second = await managedHost(timings({ stale: 800 }));
  await post(second.host.base, '/api/window/open', { id: 'window-silent' });
  assert.equal(await within(second.host.exited, EXIT_MS), 0); // 0.8 s stale + 0.6 s grace
  assert.match(second.home.readLog(), /last local operator window closed/);
  second.home.cleanup();
});

test('browser mode none: sessions are counted but never stop the server', async () => {
  const home = makeHome();
  home.writeConfig({ port: await freePort() });
  // Every rule short: under managed shutdown this host would stop within about 1.5 s.
  const host = startHost(home, { env: { LUMIVAR_TEST_TIMINGS: timings({ firstWindow: 1500, stale: 800 }) } });
  await host.ready;
  try {
    await post(host.base, '/api/window/open', { id: 'window-cccc' });
    await post(host.base, '/api/window/close', { id: 'window-cccc' });
    assert.equal(await within(host.exited, 2500), 'still running');
  } finally {
    await host.stop();
    home.cleanup();
  }
});

test('two exit requests make one shutdown; GET is refused', async () => {
  const home = makeHome();
  home.writeConfig({ port: await freePort() });
  const host = startHost(home);
  await host.ready;
  const get = await fetch(host.base + '/api/exit');
  assert.deepEqual([get.status, await get.text()], [405, 'POST required\n']);
  const [a, b] = await Promise.all([post(host.base, '/api/exit'), post(host.base, '/api/exit')]);
  assert.deepEqual([a.status, b.status], [200, 200]);
  assert.deepEqual(JSON.parse(a.text), { ok: true });
  assert.equal(await within(host.exited, EXIT_MS), 0);
  assert.equal(home.readLog().match(/integration server stopping/g).length, 1);
  home.cleanup();
});

test('a mode switch relaunches in the new mode about 1.8 s later and the old process ends', async () => {
  const home = makeHome();
  const port = await freePort();
  home.writeConfig({ port });
  const host = startHost(home, { args: ['--safe'] });
  await host.ready;
  const same = await post(host.base, '/api/mode/switch', { mode: ' SAFE ' });
  assert.deepEqual(JSON.parse(same.text), { mode: 'safe', ok: true, unchanged: true });
  for (const [body, text] of [[{ mode: 'turbo' }, 'unsupported operating mode "turbo"\n'], [{ mode: 7 }, 'Invalid mode-switch request\n']]) {
    const res = await post(host.base, '/api/mode/switch', body);
    assert.deepEqual([res.status, res.text], [400, text]);
  }
  const requested = Date.now();
  const res = await post(host.base, '/api/mode/switch', { mode: 'online' });
  assert.deepEqual(JSON.parse(res.text), { mode: 'integration', ok: true });
  assert.equal(await within(host.exited, EXIT_MS), 0);
  // The new process writes its start line to the same log and takes over the port.
  let version = null;
  await waitFor(async () => {
    try {
      version = await (await fetch(`http://127.0.0.1:${port}/api/version`)).json();
      return true;
    } catch {
      return false;
    }
  }, 20000, 'the relaunched host');
  const startedAfter = Date.now() - requested;
  assert.equal(version?.mode, 'integration');
  assert.ok(startedAfter >= 1700, `relaunched after ${startedAfter} ms`);
  assert.match(home.readLog(), /starting ORVEX Lumivar Beta v1\.3\.74 mode=integration/);
  await post(`http://127.0.0.1:${port}`, '/api/exit');
  await waitFor(() => portIsFree(port), EXIT_MS, 'the relaunched host to stop');
  home.cleanup();
});

test('Local / Offline Mode copies the application and opens it from disk by a proper file URL', async () => {
  const home = makeHome();
  const local = path.join(home.root, 'My Radio #1 100%');
  mkdirSync(local);
  const calls = home.fakeProgram('chromium');
  const host = startHost(home, { args: ['--offline'], browserMode: 'edge_app', env: { LOCALAPPDATA: local, DISPLAY: absentDisplay(home.root) } });
  assert.equal(await host.exited, 0);
  const folder = path.join(local, 'ORVEXLumivar', 'offline-ui-v061');
  for (const name of ['index.html', 'styles.css', 'places.bin', 'places.js', 'worldmap.js', 'app.js']) {
    assert.equal(statSync(path.join(folder, name)).mode & 0o777, 0o644, name);
  }
  // The page opened from disk cannot fetch places.bin; places.js carries the same bytes as a script.
  const script = readFileSync(path.join(folder, 'places.js'), 'utf8');
  const base64 = script.match(/^window\.ORVEX_PLACE_BYTES = "([A-Za-z0-9+/=]*)";$/m)?.[1];
  assert.ok(Buffer.from(base64 ?? '', 'base64').equals(readFileSync(path.join(folder, 'places.bin'))));
  const args = readFileSync(calls, 'utf8').trim();
  const url = `file://${encodeURI(folder).replace(/#/g, '%23')}/index.html?mode=offline`;
  assert.ok(args.startsWith(`--app=${url} `), args);
  assert.ok(existsSync(path.join(local, 'ORVEXLumivar', 'EdgeProfile')));
  home.cleanup();
});

test('browser mode none: the session table is capped and silent sessions are swept', async () => {
  // The cap: a stale time far beyond the burst, so that no session can be swept while the table fills.
  const capped = makeHome();
  capped.writeConfig({ port: await freePort() });
  const host = startHost(capped, { env: { LUMIVAR_TEST_TIMINGS: 'sweep=100,stale=3600000' } });
  await host.ready;
  try {
    let most = 0;
    for (let batch = 0; batch < 6; batch++) {
      const replies = await Promise.all(
        Array.from({ length: 50 }, (_, i) => post(host.base, '/api/window/open', { id: `window-${batch}-${String(i).padStart(3, '0')}` })),
      );
      for (const r of replies) most = Math.max(most, JSON.parse(r.text).local_windows);
    }
    assert.equal(most, 256);
    // A full table gives up its oldest session for a new one.
    assert.equal(JSON.parse((await post(host.base, '/api/window/ping', { id: 'window-late' })).text).local_windows, 256);
  } finally {
    await host.stop();
    capped.cleanup();
  }

  // The sweep: silent sessions go after the stale time, however long the test takes to notice; a page
  // that keeps pinging stays (a ping also brings back a session the sweep took), and the server stays up.
  const swept = makeHome();
  swept.writeConfig({ port: await freePort() });
  const sweeper = startHost(swept, { env: { LUMIVAR_TEST_TIMINGS: 'sweep=100,stale=1000' } });
  await sweeper.ready;
  try {
    for (const id of ['window-silent-1', 'window-silent-2', 'window-silent-3']) {
      await post(sweeper.base, '/api/window/open', { id });
    }
    let live = 0;
    await waitFor(async () => {
      live = JSON.parse((await post(sweeper.base, '/api/window/ping', { id: 'window-keeper' })).text).local_windows;
      return live === 1;
    }, HANG_MS, 'the silent sessions swept', 200);
    assert.equal(sweeper.code, null, 'the server without managed shutdown is still running');
  } finally {
    await sweeper.stop();
    swept.cleanup();
  }
});
