// Station datagrams through the real host: a WSJT-X Status from 127.0.0.1 appears in /api/status with
// its sender and the merged logger contact; a unicast port another program holds is reported, not
// shared; a multicast group is shared with another listener (inside a network namespace of the test's
// own, so nothing leaves this machine).
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync, spawn } from 'node:child_process';
import dgram from 'node:dgram';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { makeHome, freePort, startHost } from './helpers/host.mjs';
import { captureDatagrams, freeUDPPort, udpSender, waitFor } from './helpers/udp.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));

async function hostWith(modules) {
  const home = makeHome();
  home.writeConfig({ port: await freePort(), modules });
  const host = startHost(home);
  await host.ready;
  assert.ok(host.url, `host did not start: ${host.stderr}`);
  const status = async () => (await fetch(`${host.base}/api/status`)).json();
  return { home, host, status, stop: async () => { await host.stop(); home.cleanup(); } };
}

test('a WSJT-X datagram to 127.0.0.1 reaches /api/status with the merged contact', async () => {
  const port = await freeUDPPort();
  const h = await hostWith({ wsjtx: { enabled: true, address: '127.0.0.1', port } });
  const tx = await udpSender();
  try {
    assert.equal((await h.status()).logger_status.wsjtx, 'listening');
    const capture = captureDatagrams();
    await tx.send(capture.get('0001_Heartbeat.bin'), port);
    await tx.send(capture.get('0038_Status.bin'), port);
    const s = await waitFor(async () => {
      const st = await h.status();
      return st.events.some((e) => e.type === 'status') ? st : null;
    });
    assert.ok(s, 'the Status event arrived');
    const [heartbeat, status] = s.events.filter((e) => e.source === 'wsjtx');
    assert.equal(heartbeat.type, 'heartbeat');
    assert.equal(heartbeat.data.version, '2.6.1');
    assert.equal(status.source, 'wsjtx');
    assert.equal(status.data.remote, `127.0.0.1:${tx.port}`);
    assert.equal(status.data.dial_frequency_hz, 14074000);
    assert.equal(status.raw, undefined);
    assert.equal(s.logger_status.wsjtx, 'receiving');
    assert.match(s.last_contact.wsjtx, /^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ$/);
    const contact = s.logger_contacts.wsjtx;
    assert.equal(contact.callsign, 'JA1XYZ');
    assert.equal(contact.grid, 'PM95');
    assert.equal(contact.mode, 'FT8');
    assert.equal(contact.frequency, 14.074);
    assert.equal(contact.updated_at, status.time);
  } finally {
    await tx.close();
    await h.stop();
  }
});

test('a unicast port held by another program is reported, and the host runs on', async () => {
  const holder = dgram.createSocket('udp4');
  await new Promise((resolve) => holder.bind(0, '127.0.0.1', resolve));
  const port = holder.address().port;
  const free = await freeUDPPort();
  const h = await hostWith({
    wsjtx: { enabled: true, address: '127.0.0.1', port },
    n1mm: { enabled: true, address: '127.0.0.1', port: free },
  });
  try {
    const s = await h.status();
    assert.equal(s.logger_status.wsjtx, 'stopped');
    assert.equal(s.logger_status.n1mm, 'listening');
    assert.match(h.home.readLog(), new RegExp(`wsjtx: bind 127\\.0\\.0\\.1:${port}: Address already in use`));
  } finally {
    await h.stop();
    await new Promise((resolve) => holder.close(resolve));
  }
});

test('a multicast group is shared: the host and another listener both get every datagram', async (t) => {
  if (spawnSync('unshare', ['-n', 'true']).status !== 0) {
    t.skip('needs a network namespace of its own (unshare -n)');
    return;
  }
  // The whole exchange runs inside a fresh network namespace: its loopback, and a veth pair of its own
  // that carries the default route, as a computer's network card would. A group joined without naming
  // the loopback would be joined on that card, and the datagrams sent through the loopback would miss it.
  const network = [
    'ip link set lo up',
    'ip link add lvcard0 type veth peer name lvcard1',
    'ip addr add 198.18.200.1/24 dev lvcard0',
    'ip link set lvcard0 up',
    'ip link set lvcard1 up',
    'ip route add default dev lvcard0',
  ].join(' && ');
  const child = spawn('unshare', ['-n', 'sh', '-c', `${network} && exec "${process.execPath}" "${path.join(here, 'helpers', 'multicastShare.mjs')}"`], {
    env: process.env,
    stdio: ['ignore', 'pipe', 'pipe'],
  });
  let out = '';
  let err = '';
  child.stdout.on('data', (d) => (out += d));
  child.stderr.on('data', (d) => (err += d));
  const code = await new Promise((resolve) => child.on('exit', resolve));
  assert.equal(code, 0, `${out}\n${err}`);
  const result = JSON.parse(out.trim().split('\n').pop());
  assert.equal(result.receivedAlone, true, 'the host got the group on the loopback by itself');
  assert.equal(result.hostStatus, 'receiving');
  assert.deepEqual(result.hostCalls, ['JA1XYZ', 'JA1XYZ', 'JA1XYZ']);
  assert.equal(result.otherReceived, 2);
});
