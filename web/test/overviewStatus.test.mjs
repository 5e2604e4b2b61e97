// Integration tiles and the status strip from made-up live contexts (a status reply, the last
// connectivity probe, the callbook sessions, the operating mode).
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { integrationDisplayStatus, liveContext, overviewIntegrationRows } from '../src/overview/integrationStatus.js';
import { statusStripTexts } from '../src/themes/statusStrip.js';

const NOW = Date.parse('2025-06-21T15:00:00Z');
const ago = (s) => new Date(NOW - s * 1000).toISOString();
const on = (...keys) => Object.fromEntries(keys.map((k) => [k, { enabled: true }]));

function ctx(over = {}) {
  return {
    mode: 'integration', integrationActive: true, probeOnline: true, status: {}, modules: {}, callbook: {},
    activeLogger: 'manual', gpsPortableActive: false, gpsGrid: '', nowMs: NOW, ...over,
  };
}

test('integrationDisplayStatus follows every rule', () => {
  const cases = [
    // [module, context changes, text, class]
    ['n3fjp', { mode: 'offline', modules: on('n3fjp') }, 'Disabled', 'off'],
    ['qrz', { mode: 'safe', modules: on('qrz'), callbook: { qrz: { connected: true } } }, 'Disabled', 'off'],
    ['qrz', { probeOnline: false, modules: on('qrz') }, 'Offline', 'bad'],
    ['noaa', { probeOnline: false }, 'Disabled', 'off'],
    ['dxcluster', { probeOnline: false, modules: on('dxcluster'), status: { cluster_connected: true } }, 'Offline', 'bad'],
    ['qrz', { modules: on('qrz'), callbook: { qrz: { connected: true } } }, 'Connected', 'good'],
    ['hamqth', { probeOnline: null, modules: on('hamqth'), callbook: { hamqth: { connected: true } } }, 'Checking', 'warn'],
    ['hamqth', { modules: on('hamqth') }, 'Enabled', 'warn'],
    ['qrz', {}, 'Disabled', 'off'],
    ['gridtracker', { status: { last_contact: { gridtracker: ago(30) } } }, 'Receiving', 'good'],
    ['gridtracker', { status: { last_contact: { gridtracker: ago(31) } } }, 'Stale', 'warn'],
    ['gridtracker', { status: { last_contact: { gridtracker: ago(121) }, logger_status: { gridtracker: 'Listening' } } }, 'Listening', 'good'],
    ['gridtracker', { status: { last_contact: { gridtracker: 'yesterday' } }, modules: on('gridtracker') }, 'Configured', 'warn'],
    ['gridtracker', { probeOnline: false }, 'Disabled', 'off'], // a local module ignores the probe
    ['n3fjp', { status: { logger_status: { n3fjp: 'Connected' } } }, 'Connected', 'good'],
    ['n3fjp', { status: { logger_status: { n3fjp: 'Disconnected' } }, modules: on('n3fjp') }, 'Failed', 'bad'],
    ['n3fjp', { status: { logger_status: { n3fjp: 'connecting' } } }, 'Connecting', 'warn'],
    ['n3fjp', { status: { logger_status: { n3fjp: 'failed: connection refused' } } }, 'Failed', 'bad'],
    ['n3fjp', { modules: on('n3fjp'), status: { logger_status: { n3fjp: 'stopped' } } }, 'Configured', 'warn'],
    ['dxcluster', { status: { cluster_connected: true } }, 'Connected', 'good'],
    ['dxcluster', { probeOnline: null, modules: on('dxcluster'), status: { cluster_connected: true } }, 'Checking', 'warn'],
    ['dxcluster', { modules: on('dxcluster') }, 'Configured', 'warn'],
    ['dxcluster', {}, 'Disabled', 'off'],
    ['wsjtx', { modules: on('wsjtx') }, 'Ready', 'off'],
  ];
  for (const [key, change, text, cls] of cases) {
    assert.deepEqual(integrationDisplayStatus(key, ctx(change)), { text, cls }, `${key} ${JSON.stringify(change)}`);
  }
});

test('the integrations card: four tiles with a host, only "Application — Local" without one', () => {
  assert.deepEqual(overviewIntegrationRows(ctx({ integrationActive: false, mode: 'offline' })), [{ label: 'Application', text: 'Local', cls: 'off' }]);
  assert.deepEqual(overviewIntegrationRows(ctx()).map((r) => r.label), ['N3FJP', 'GridTracker', 'QRZ XML', 'DX Cluster']);
});

test('the status strip', () => {
  const cases = [
    // [context changes, logger, gps, callbook, cluster, internet light, LAN light]
    [{}, 'Manual', 'Inactive', 'Idle', 'Idle', true, false],
    [{ activeLogger: 'n3fjp', callbook: { qrz: { connected: true }, hamqth: { connected: true } }, status: { cluster_connected: true } },
      'N3FJP', 'Inactive', 'QRZ HamQTH', 'Connected', true, false],
    [{ callbook: { qrz: { connected: true } } }, 'Manual', 'Inactive', 'QRZ', 'Idle', true, false],
    [{ callbook: { hamqth: { connected: true } }, activeLogger: 'no-such-logger' }, 'Manual', 'Inactive', 'HamQTH', 'Idle', true, false],
    [{ mode: 'safe', probeOnline: null, status: { cluster_connected: true } }, 'Manual', 'Inactive', 'Disabled', 'Disabled', false, false],
    [{ mode: 'offline', probeOnline: null }, 'Manual', 'Inactive', 'Disabled', 'Disabled', false, false],
    [{ probeOnline: false, gpsPortableActive: true, gpsGrid: 'EM10DG' }, 'Manual', 'EM10DG', 'Offline', 'Offline', false, false],
    [{ probeOnline: null, gpsPortableActive: true }, 'Manual', 'Tracking', 'Checking', 'Idle', null, false],
    [{ mode: 'lan', status: { lan_remote_ready: true } }, 'Manual', 'Inactive', 'Idle', 'Idle', true, true],
    [{ mode: 'integration', status: { lan_remote_ready: true } }, 'Manual', 'Inactive', 'Idle', 'Idle', true, false],
    // Services switched off settle at "Off" and an unlit Internet light, even before any check answered.
    [{ modules: {}, probeOnline: null }, 'Manual', 'Inactive', 'Off', 'Off', false, false],
    [{ modules: on('noaa'), probeOnline: null }, 'Manual', 'Inactive', 'Off', 'Off', null, false],
    [{ modules: {}, mode: 'safe', probeOnline: null }, 'Manual', 'Inactive', 'Disabled', 'Disabled', false, false],
  ];
  const services = { modules: { ...on('qrz'), ...on('hamqth'), ...on('dxcluster'), ...on('noaa') } };
  for (const [change, logger, gps, callbook, cluster, internet, lan] of cases) {
    const t = statusStripTexts(ctx({ ...services, ...change }));
    assert.deepEqual(
      [t.logger, t.gps, t.callbook, t.cluster, t.lights.local, t.lights.internet, t.lights.lan],
      [logger, gps, callbook, cluster, true, internet, lan],
      JSON.stringify(change),
    );
  }
});

test('the strip names the logger the host runs until the page picks one', () => {
  const st = { activeLogger: 'manual', integrationStatus: { active_logger: 'fldigi' } };
  assert.equal(statusStripTexts({ ...liveContext(st, NOW), mode: 'integration' }).logger, 'FLDigi');
  assert.equal(liveContext({ ...st, activeLogger: 'n3fjp' }, NOW).activeLogger, 'n3fjp');
});
