// The DX-cluster routes of the real host against a line server on 127.0.0.1: connect with the saved
// settings, spots and console lines in the status, an operator command, disconnect, and the stop.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { startClusterNode } from './helpers/clusterNode.mjs';
import { makeHome, freePort, startHost } from './helpers/host.mjs';

async function waitFor(check, what, limitMs = 10000) {
  const end = Date.now() + limitMs;
  for (;;) {
    const value = await check();
    if (value) return value;
    if (Date.now() > end) assert.fail(`timed out waiting for ${what}`);
    await new Promise((r) => setTimeout(r, 25));
  }
}

async function post(host, path, body) {
  const init = { method: 'POST' };
  if (body !== undefined) {
    init.headers = { 'Content-Type': 'application/json' };
    init.body = JSON.stringify(body);
  }
  const res = await fetch(host.base + path, init);
  return { status: res.status, text: await res.text() };
}

const status = async (host) => (await fetch(host.base + '/api/status')).json();

test('cluster session through the host routes', async () => {
  const node = await startClusterNode();
  const home = makeHome();
  const port = await freePort();
  home.writeConfig({
    port,
    callsign: 'K1ABC',
    modules: { dxcluster: { enabled: true } },
    dx_cluster_host: '127.0.0.1',
    dx_cluster_port: node.port,
    dx_cluster_post_login: 'set/dxgrid',
  });
  const host = startHost(home);
  try {
    await host.ready;
    assert.equal((await post(host, '/api/dxcluster/command', { command: 'sh/dx' })).status, 409);

    const connect = await post(host, '/api/dxcluster/connect');
    assert.equal(connect.status, 200, connect.text);
    assert.deepEqual(JSON.parse(connect.text), {
      host: '127.0.0.1',
      login_name: 'K1ABC',
      ok: true,
      password_supplied: false,
      port: node.port,
      tls: false,
    });
    await waitFor(() => node.lines.length >= 2, 'the login lines');
    assert.deepEqual(node.lines, ['K1ABC', 'set/dxgrid']);

    node.send('Hello K1ABC\r\nDX de W3LPL: 14074.0 JA1ABC FT8 -12 dB 1234Z PM95\r\n');
    const st = await waitFor(async () => {
      const s = await status(host);
      // The greeting and the spot arrive together but become events one after the other: wait for both.
      const spotSeen = s.events.some((e) => e.source === 'dxcluster' && e.type === 'spot');
      return s.cluster_login_state === 'operational' && s.events.some((e) => e.type === 'console') && spotSeen && s;
    }, 'the spot in the status');
    assert.equal(st.cluster_connected, true);
    const spot = st.events.find((e) => e.source === 'dxcluster' && e.type === 'spot');
    assert.equal(spot.data.dx_call, 'JA1ABC');
    assert.equal(spot.data.mode, 'Digital');
    assert.equal(spot.raw, 'DX de W3LPL: 14074.0 JA1ABC FT8 -12 dB 1234Z PM95');

    const cmd = await post(host, '/api/dxcluster/command', { command: ' sh/dx 10 ' });
    assert.deepEqual(JSON.parse(cmd.text), { command: 'sh/dx 10', ok: true });
    await waitFor(() => node.lines.includes('sh/dx 10'), 'the command at the node');
    const refused = await post(host, '/api/dxcluster/command', { command: 'sh/dx\r\nbye' });
    assert.equal(refused.status, 400);
    assert.equal(refused.text, 'Enter one cluster command without line breaks\n');

    const off = await post(host, '/api/dxcluster/disconnect');
    assert.deepEqual(JSON.parse(off.text), { ok: true });
    await waitFor(() => node.ended, 'the node to see the session end');
    const after = await status(host);
    assert.equal(after.cluster_connected, false);
    assert.equal(after.cluster_login_state, 'disconnected');

    // A session still open when the host stops is closed by the stop.
    node.ended = false;
    assert.equal((await post(host, '/api/dxcluster/connect')).status, 200);
    await waitFor(() => node.lines.filter((l) => l === 'K1ABC').length === 2, 'the second login');
  } finally {
    assert.equal(await host.stop(), 0);
    node.server.close();
    home.cleanup();
  }
  assert.equal(node.ended, true);
});
