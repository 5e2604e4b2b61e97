// The GPS receiver through the real host, with a pseudo-terminal standing in for the receiver: connect,
// fixes in both status replies, unplug and replug, detection at an unknown speed, start-up auto-connect,
// and bad ports refused without anything being opened.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync, readlinkSync, readdirSync } from 'node:fs';
import { execFileSync } from 'node:child_process';
import path from 'node:path';
import { makeHome, freePort, startHost } from './helpers/host.mjs';
import { startReceiver, waitUntil } from './helpers/receiver.mjs';

const FAST = 'gps_reconnect=50,gps_reconnect_max=200,gps_try=1500';

async function withHost({ config = {}, env = {} }, fn) {
  const home = makeHome();
  const port = await freePort();
  home.writeConfig({ port, ...config });
  const host = startHost(home, { env: { LUMIVAR_TEST_TIMINGS: FAST, ...env } });
  const cleanups = [];
  try {
    await host.ready;
    assert.ok(host.url, `host did not start: ${host.stderr}`);
    await fn({ host, home, base: host.base, defer: (f) => cleanups.push(f) });
  } finally {
    for (const f of cleanups.reverse()) await f();
    await host.stop();
    home.cleanup();
  }
}

async function getJSON(base, route) {
  const res = await fetch(base + route);
  assert.equal(res.status, 200, `${route}: ${res.status}`);
  return res.json();
}

async function post(base, route, body) {
  const res = await fetch(base + route, {
    method: 'POST',
    headers: { 'Content-Type': 'application/json' },
    body: body === undefined ? undefined : JSON.stringify(body),
  });
  return { status: res.status, text: await res.text() };
}

const gpsEvents = (status) => status.events.filter((e) => e.source === 'gps');

test('fixes flow into both status replies; an unplugged receiver is reopened when it comes back', async () => {
  await withHost({}, async ({ base, home, defer }) => {
    const link = path.join(home.root, 'gps0');
    const receiver = await startReceiver(link);
    defer(() => receiver.stop());

    const connected = await post(base, '/api/gps/connect', { port: link, baud: 4800 });
    assert.equal(connected.status, 200, connected.text);
    assert.equal(JSON.parse(connected.text).connected, true);

    const gps = await waitUntil(async () => {
      const s = await getJSON(base, '/api/gps/status');
      return s.fix.valid && s.fix.accuracy_meters ? s : null;
    }, 15000, 'a valid fix');
    assert.equal(gps.port, link);
    assert.equal(gps.baud, 4800);
    assert.equal(gps.fix.grid, 'JN58SC');
    assert.equal(gps.fix.quality, 'Standard GPS fix');
    assert.equal(gps.fix.fix_dimension, '3D');
    assert.equal(gps.fix.satellites, 8);
    assert.equal(gps.fix.stale, undefined);
    assert.match(gps.last_sentence, /^\$GP(GGA|RMC|GSA|GST),/);

    const status = await getJSON(base, '/api/status');
    assert.equal(status.gps.fix.grid, 'JN58SC');
    assert.equal(status.gps.connected, true);
    assert.ok(status.last_contact.gps);
    const types = gpsEvents(status).map((e) => e.type);
    assert.deepEqual(types.slice(0, 2), ['connected', 'fix']);
    assert.equal(gpsEvents(status)[1].data.grid, 'JN58SC');

    await receiver.unplug();
    const away = await waitUntil(async () => {
      const s = await getJSON(base, '/api/gps/status');
      return s.reconnecting && s.reconnect_attempts >= 3 ? s : null;
    }, 15000, 'reconnect attempts');
    assert.equal(away.connected, false);
    assert.match(away.last_error, /^open .*gps0: /);

    await receiver.plug();
    const back = await waitUntil(async () => {
      const s = await getJSON(base, '/api/gps/status');
      return s.connected && s.reconnects === 1 ? s : null;
    }, 15000, 'reconnection');
    assert.equal(back.reconnecting, undefined);
    assert.equal(back.last_error, undefined);
    // The new pty is read as the old one was.
    const reopenedAt = Date.parse(back.last_connected_at);
    await waitUntil(
      async () => Date.parse((await getJSON(base, '/api/gps/status')).fix.received_at) >= reopenedAt,
      15000,
      'a fix after reconnecting',
    );

    const events = gpsEvents(await getJSON(base, '/api/status'));
    const reconnecting = events.find((e) => e.type === 'reconnecting');
    assert.equal(reconnecting.data.attempt, 1);
    assert.equal(reconnecting.data.reason, 'GPS serial stream ended unexpectedly');
    const failed = events.filter((e) => e.type === 'reconnect_failed').map((e) => e.data.attempt);
    assert.deepEqual(failed, failed.map((_, i) => i + 2));
    const reconnected = events.find((e) => e.type === 'reconnected');
    assert.equal(reconnected.data.after_attempts, failed.at(-1));

    const off = await post(base, '/api/gps/disconnect');
    assert.equal(off.status, 200);
    assert.equal(JSON.parse(off.text).connected, false);
  });
});

test('detection finds a receiver that answers only at its own speed, and passes over a port in use', async () => {
  const home = makeHome();
  const devices = path.join(home.root, 'dev');
  mkdirSync(path.join(devices, 'serial', 'by-id'), { recursive: true });
  const byID = path.join(devices, 'serial', 'by-id', 'usb-Test_GNSS_Receiver-if00');
  const receiver = await startReceiver(byID, { baud: 38400 });
  // A receiver at a speed detection does not try unless asked for it.
  const other = await startReceiver(path.join(devices, 'ttyUSB0'), { baud: 57600, lat: -33.9, lon: 151.2 });
  try {
    await withHost({ env: { LUMIVAR_TEST_SERIAL_ROOT: devices } }, async ({ base }) => {
      const ports = await getJSON(base, '/api/gps/ports');
      assert.deepEqual(ports.ports, [byID, path.join(devices, 'ttyUSB0')]);
      assert.equal(ports.status.connected, false);

      // Asked for 9600 first: the by-id receiver is tried at 9600, 4800 and then 38400, where it answers.
      const res = await post(base, '/api/gps/detect', { baud: 9600 });
      assert.equal(res.status, 200, res.text);
      const found = JSON.parse(res.text);
      assert.equal(found.found, true, res.text);
      assert.equal(found.port, byID);
      assert.equal(found.baud, 38400);
      assert.equal(found.fix.grid, 'JN58SC');

      // Connected to it, the receiver cannot be opened by detection; the other port never answers at
      // the speeds tried before the limit.
      assert.equal((await post(base, '/api/gps/connect', { port: byID, baud: 38400 })).status, 200);
      const again = JSON.parse((await post(base, '/api/gps/detect', {})).text);
      assert.equal(again.found, false);
      assert.deepEqual(again.ports_checked, [byID, path.join(devices, 'ttyUSB0')]);
      assert.equal(again.message, 'No valid NMEA receiver was detected. Select the serial device and baud manually.');
      assert.equal((await getJSON(base, '/api/gps/status')).connected, true);
    });
  } finally {
    await receiver.stop();
    await other.stop();
    home.cleanup();
  }
});

test('bad ports get a clear error and nothing is opened', async () => {
  await withHost({}, async ({ host, home, base }) => {
    const fifo = path.join(home.root, 'fifo');
    execFileSync('mkfifo', [fifo]);
    const missing = path.join(home.root, 'gone');
    const cases = [
      ['/etc/passwd', '/etc/passwd is not a serial device'],
      [fifo, `${fifo} is not a serial device`],
      [home.root, `${home.root} is not a serial device`],
      [missing, `${missing} is not a serial device`],
      ['COM0', 'invalid COM port'],
    ];
    for (const [port, message] of cases) {
      const res = await post(base, '/api/gps/connect', { port, baud: 4800 });
      assert.equal(res.status, 400, port);
      assert.equal(res.text, `${message}\n`);
    }
    const open = readdirSync(`/proc/${host.proc.pid}/fd`).map((fd) => {
      try {
        return readlinkSync(`/proc/${host.proc.pid}/fd/${fd}`);
      } catch {
        return '';
      }
    });
    for (const [port] of cases) assert.ok(!open.includes(port), `${port} is open`);
    const status = await getJSON(base, '/api/status');
    assert.equal(status.gps.connected, false);
    assert.deepEqual(gpsEvents(status), []);
  });
});

test('start-up connects when auto-connect is set, and logs why when it cannot', async () => {
  const home = makeHome();
  const link = path.join(home.root, 'gps-auto');
  const receiver = await startReceiver(link);
  try {
    await withHost({ config: { gps_auto_connect: true, gps_port: link, gps_baud: 9600 } }, async ({ base }) => {
      const s = await waitUntil(async () => {
        const st = await getJSON(base, '/api/gps/status');
        return st.fix.valid ? st : null;
      }, 15000, 'an auto-connected fix');
      assert.equal(s.auto_connect, true);
      assert.equal(s.baud, 9600);
      assert.equal(s.port, link);
    });
    await withHost({ config: { gps_auto_connect: true, gps_port: '/etc/passwd' } }, async ({ home: h, base }) => {
      assert.equal((await getJSON(base, '/api/gps/status')).connected, false);
      assert.match(h.readLog(), /GPS auto-connect failed: \/etc\/passwd is not a serial device/);
    });
  } finally {
    await receiver.stop();
    home.cleanup();
  }
});

test('saving the settings connects the receiver when auto-connect is set and stops it when cleared', async () => {
  const home = makeHome();
  const link = path.join(home.root, 'gps-saved');
  const receiver = await startReceiver(link);
  try {
    await withHost({}, async ({ base }) => {
      const cfg = await getJSON(base, '/api/config');
      const save = async (changes) => {
        const res = await post(base, '/api/config', { ...cfg, ...changes });
        assert.equal(res.status, 200, res.text);
        return JSON.parse(res.text).message;
      };
      const saved = { gps_port: ` ${link} `, gps_baud: 9600, gps_auto_connect: true };
      assert.equal(await save(saved), 'Configuration saved and enabled services were applied immediately.');
      const first = await waitUntil(async () => {
        const s = await getJSON(base, '/api/gps/status');
        return s.fix.valid ? s : null;
      }, 15000, 'a fix after saving');
      assert.deepEqual([first.port, first.baud, first.auto_connect], [link, 9600, true]);
      assert.equal((await getJSON(base, '/api/config')).gps_port, link);

      // Other settings saved with the same GPS settings leave the connection as it is.
      await save({ ...saved, callsign: 'K1ABC', gps_auto_apply: false });
      const kept = await getJSON(base, '/api/gps/status');
      assert.deepEqual([kept.connected, kept.started_at, kept.auto_apply], [true, first.started_at, false]);

      await save({ ...saved, gps_auto_connect: false });
      assert.equal((await getJSON(base, '/api/gps/status')).connected, false);
      const types = gpsEvents(await getJSON(base, '/api/status')).map((e) => e.type);
      assert.equal(types.filter((t) => t === 'connected').length, 1);
    });
  } finally {
    await receiver.stop();
    home.cleanup();
  }
});
