// Our reading of receiver sessions against gpsd's, the reference NMEA reader on Debian: the same capture
// replayed on two pseudo-terminals, one read by gpsd and one by the host, must agree epoch by epoch on
// position, time and fix quality.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { existsSync } from 'node:fs';
import net from 'node:net';
import path from 'node:path';
import { makeHome, freePort, startHost, repoRoot } from './helpers/host.mjs';
import { startReceiver, waitUntil } from './helpers/receiver.mjs';

const GPSD = '/usr/sbin/gpsd';
const GPSPIPE = '/usr/bin/gpspipe';
const TESTDATA = path.join(repoRoot, 'host', 'gps', 'testdata');

// gpsd's TPV status codes for the GGA quality indicators our labels name.
const GPSD_STATUS_LABEL = { 1: 'Standard GPS fix', 2: 'Differential GPS fix', 3: 'RTK fixed', 4: 'RTK float', 5: 'Estimated/dead-reckoning fix' };
const GPSD_MODE_DIMENSION = { 2: '2D', 3: '3D' };

/** Starts gpsd on `device` and a gpspipe watching it; collects TPV reports keyed by hhmmss. */
async function startGpsd(device, root) {
  const port = await freePort();
  const gpsd = spawn(GPSD, ['-N', '-n', '-S', String(port), '-F', path.join(root, 'gpsd.sock'), '-P', path.join(root, 'gpsd.pid'), device], {
    stdio: ['ignore', 'ignore', 'pipe'],
  });
  let gpsdErrors = '';
  gpsd.stderr.on('data', (d) => (gpsdErrors += d));
  const tpv = new Map();
  let pipe = null;
  const stop = async () => {
    for (const p of [pipe, gpsd]) {
      if (p && p.exitCode === null) {
        const gone = new Promise((r) => p.on('exit', r));
        p.kill('SIGTERM');
        await gone;
      }
    }
  };
  // gpsd listens once it has started; gpspipe retries nothing, so wait for the port.
  try {
    await waitUntil(async () => {
      if (gpsd.exitCode !== null) throw new Error(`gpsd exited: ${gpsdErrors.trim()}`);
      return new Promise((resolve) => {
        const s = net.connect(port, '127.0.0.1', () => {
          s.destroy();
          resolve(true);
        });
        s.on('error', () => resolve(false));
      });
    }, 10000, 'gpsd to listen');
  } catch (err) {
    await stop();
    throw err;
  }
  pipe = spawn(GPSPIPE, ['-w', `127.0.0.1:${port}`], { stdio: ['ignore', 'pipe', 'ignore'] });
  let buffered = '';
  pipe.stdout.on('data', (d) => {
    buffered += d;
    const lines = buffered.split('\n');
    buffered = lines.pop();
    for (const line of lines) {
      try {
        const msg = JSON.parse(line);
        if (msg.class === 'TPV' && msg.time && msg.mode >= 2) tpv.set(msg.time.slice(11, 19).replaceAll(':', ''), msg);
      } catch {
        // gpspipe prints only JSON lines; anything else is not a report
      }
    }
  });
  return { tpv, stop };
}

for (const capture of ['nmea-gp-standard-fix.txt', 'nmea-gn-dgps-southwest.txt']) {
  test(`gpsd and the host agree on ${capture}`, async (t) => {
    if (!existsSync(GPSD) || !existsSync(GPSPIPE)) {
      t.skip('gpsd is not installed (Debian packages gpsd and gpsd-clients)');
      return;
    }
    const home = makeHome();
    const replay = path.join(TESTDATA, capture);
    const forGpsd = await startReceiver(path.join(home.root, 'gpsd-dev'), { replay, interval: 100 });
    const forHost = await startReceiver(path.join(home.root, 'host-dev'), { replay, interval: 100 });
    let gpsd = null;
    const port = await freePort();
    home.writeConfig({ port });
    const host = startHost(home);
    try {
      try {
        gpsd = await startGpsd(path.join(home.root, 'gpsd-dev'), home.root);
      } catch (err) {
        t.skip(`gpsd could not start here: ${err.message}`);
        return;
      }
      await host.ready;
      const connect = await fetch(`${host.base}/api/gps/connect`, {
        method: 'POST',
        headers: { 'Content-Type': 'application/json' },
        body: JSON.stringify({ port: path.join(home.root, 'host-dev'), baud: 9600 }),
      });
      assert.equal(connect.status, 200, await connect.text());

      // Sample our fix; keep, per epoch time, the fix as it stands once that epoch's GGA is in.
      const ours = new Map();
      const compared = await waitUntil(async () => {
        const s = await (await fetch(`${host.base}/api/gps/status`)).json();
        if (s.fix.valid && s.fix.fix_time_utc && s.fix.source === 'NMEA GGA') ours.set(s.fix.fix_time_utc.slice(0, 6), s.fix);
        const common = [...ours.keys()].filter((k) => gpsd.tpv.has(k));
        return common.length >= 3 ? common : null;
      }, 30000, 'epochs read by both');

      for (const key of compared) {
        const mine = ours.get(key);
        const theirs = gpsd.tpv.get(key);
        assert.ok(Math.abs(mine.latitude - theirs.lat) < 1e-6, `${key} latitude ${mine.latitude} vs ${theirs.lat}`);
        assert.ok(Math.abs(mine.longitude - theirs.lon) < 1e-6, `${key} longitude ${mine.longitude} vs ${theirs.lon}`);
        assert.equal(mine.fix_dimension, GPSD_MODE_DIMENSION[theirs.mode], `${key} mode`);
        assert.equal(mine.quality, GPSD_STATUS_LABEL[theirs.status ?? 1], `${key} status`);
        assert.equal(mine.altitude_meters, theirs.altMSL, `${key} altitude`);
      }
    } finally {
      if (gpsd) await gpsd.stop();
      await host.stop();
      await forGpsd.stop();
      await forHost.stop();
      home.cleanup();
    }
  });
}
