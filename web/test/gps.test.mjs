// The GPS panel's rules without a page: confidence grades, when a fix may move Your QTH, the home record
// made from it, the panel's texts and button states, and the port choices.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { gpsFixConfidence, gpsFixIsNews, gpsFixKey, gpsFixUsable, gpsHomeRecord } from '../src/gps/gpsFix.js';
import { gpsPortChoices, gpsStatusView } from '../src/gps/gpsStatusView.js';

const FIX = {
  valid: true,
  latitude: 48.1173,
  longitude: 11.516667,
  grid: 'JN58SC',
  quality: 'Standard GPS fix',
  fix_dimension: '3D',
  satellites: 8,
  hdop: 1.3,
  accuracy_meters: 4,
  altitude_meters: 545.4,
  received_at: '2024-05-01T18:04:09.25Z',
  age_seconds: 0.42,
};

test('confidence: stale and invalid first, then accuracy, then HDOP', () => {
  const cases = [
    [{ ...FIX, stale: true }, 'Stale'],
    [{ ...FIX, valid: false }, 'No fix'],
    [{ valid: true, accuracy_meters: 8 }, 'High'],
    [{ valid: true, accuracy_meters: 30 }, 'Medium'],
    [{ valid: true, accuracy_meters: 80 }, 'Low'],
    [{ valid: true, hdop: 1.5 }, 'High'],
    [{ valid: true, hdop: 2.0 }, 'Medium'],
    [{ valid: true, hdop: 4.1 }, 'Low'],
    [{ valid: true }, 'Medium'],
    [null, 'No fix'],
  ];
  for (const [fix, grade] of cases) assert.equal(gpsFixConfidence(fix), grade, JSON.stringify(fix));
});

test('a usable fix is valid, fresh, placed and gridded', () => {
  assert.equal(gpsFixUsable(FIX), true);
  for (const bad of [{ stale: true }, { valid: false }, { latitude: undefined }, { grid: 'XX99' }, { grid: '' }]) {
    assert.equal(gpsFixUsable({ ...FIX, ...bad }), false, JSON.stringify(bad));
  }
});

test('a fix moves Your QTH only when it is news: a new key and a real move or another grid', () => {
  const home = { latitude: 48.1173, longitude: 11.516667, grid: 'JN58SC' };
  const tenMetres = { ...FIX, latitude: 48.1173 + 0.00009 };
  assert.equal(gpsFixIsNews(tenMetres, home, ''), false, 'about 10 m in the same grid is jitter');
  assert.equal(gpsFixIsNews(tenMetres, home, '', true), true, 'a forced apply always applies');
  assert.equal(gpsFixIsNews({ ...FIX, latitude: 48.12 }, home, ''), true, 'about 300 m is a move');
  assert.equal(gpsFixIsNews(FIX, home, gpsFixKey(FIX)), false, 'the fix applied last');
  assert.equal(gpsFixIsNews(FIX, null, ''), true, 'no home yet');
  assert.equal(gpsFixIsNews(FIX, { ...home, grid: 'JN58SB' }, ''), true, 'another grid, however close');
  assert.equal(gpsFixKey(FIX), '48.117300,11.516667,JN58SC');
});

test('the home record says where the position came from and how good it is', () => {
  assert.deepEqual(gpsHomeRecord(FIX, '/dev/ttyACM0', 'now'), {
    label: 'JN58SC',
    grid: 'JN58SC',
    latitude: 48.1173,
    longitude: 11.516667,
    source: 'Portable USB GPS (/dev/ttyACM0)',
    datum: 'WGS 84',
    location_accuracy: 'Receiver-reported ±4.0 m',
    location_confidence: 'High',
    retrieved_at: '2024-05-01T18:04:09.25Z',
    portable_gps: true,
  });
  const bare = gpsHomeRecord({ ...FIX, accuracy_meters: undefined, received_at: undefined, hdop: 3 }, '', 'now');
  assert.equal(bare.source, 'Portable USB GPS');
  assert.equal(bare.location_accuracy, 'GPS position');
  assert.equal(bare.location_confidence, 'Medium');
  assert.equal(bare.retrieved_at, 'now');
});

test('panel texts and buttons follow the connection and the fix', () => {
  const page = { integrationActive: true, portableActive: false, hasHomeSnapshot: false, locked: false };
  const active = gpsStatusView({ connected: true, port: '/dev/ttyACM0', fix: FIX }, page);
  assert.deepEqual(
    [active.badge, active.grid, active.coordinates, active.hdop, active.age, active.accuracy, active.altitude],
    ['GPS active', 'JN58SC', '48.11730, 11.51667', 'HDOP 1.3', '0.4 s', '±4.0 m reported accuracy', '545.4 m'],
  );
  assert.equal(active.statusLine, 'Fresh position is available.');
  assert.deepEqual([active.canUseFix, active.canConnect, active.canDisconnect, active.canRestoreHome], [true, false, true, false]);

  const cases = [
    [null, { ...page, integrationActive: false }, 'Offline', 'Start ORVEX to use a serial GPS receiver.'],
    [{ connected: false, fix: { valid: false } }, page, 'Disconnected', 'GPS is disconnected.'],
    [{ connected: true, fix: { valid: false } }, page, 'Connected', 'Connected; waiting for a valid NMEA fix.'],
    [{ connected: true, fix: { ...FIX, stale: true } }, page, 'Connected', 'Connected, but the last fix is stale.'],
    [
      { connected: false, reconnecting: true, reconnect_attempts: 3, port: '/dev/ttyUSB0', fix: FIX },
      page,
      'Reconnecting',
      'GPS link interrupted; reopening /dev/ttyUSB0 (attempt 3).',
    ],
    [{ reconnecting: true, fix: FIX }, page, 'Reconnecting', 'GPS link interrupted; reopening the selected serial port.'],
    [{ connected: true, last_error: 'invalid NMEA checksum or sentence', fix: FIX }, page, 'GPS active', 'Receiver error: invalid NMEA checksum or sentence'],
  ];
  for (const [status, flags, badge, line] of cases) {
    const view = gpsStatusView(status, flags);
    assert.equal(view.badge, badge, JSON.stringify(status));
    assert.equal(view.statusLine, line, JSON.stringify(status));
  }
  const empty = gpsStatusView({ connected: true, fix: { valid: false } }, page);
  assert.deepEqual([empty.hdop, empty.accuracy, empty.altitude, empty.dimension], ['HDOP unavailable', 'No fix confidence', 'Unavailable', 'No fix']);
  const locked = gpsStatusView(null, { ...page, locked: true, portableActive: true, hasHomeSnapshot: true });
  assert.equal(locked.lockLabel, 'Unlock Position');
  assert.equal(locked.canRestoreHome, true);
  assert.equal(locked.canConnect, true);
});

test('port choices: configured (or connected) port first, listed ports after, paths as written', () => {
  const byID = '/dev/serial/by-id/usb-u-blox_AG-if00';
  assert.deepEqual(gpsPortChoices(' /dev/ttyUSB1 ', '/dev/ttyACM0', [byID, '/dev/ttyUSB1']), ['/dev/ttyUSB1', byID]);
  assert.deepEqual(gpsPortChoices('', '/dev/ttyACM0', [byID]), ['/dev/ttyACM0', byID]);
  assert.deepEqual(gpsPortChoices(undefined, undefined, undefined), []);
});
