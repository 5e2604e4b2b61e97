// The overview's Live Station card: the enabled live sources (and the selected logger) with their state
// and the age of their last data.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { ageText, liveStationLine, liveStationRows } from '../src/overview/liveStation.js';

const NOW = Date.parse('2026-12-17T20:00:00Z');
const ago = (s) => new Date(NOW - s * 1000).toISOString();

test('each enabled source with its state and age', () => {
  const ctx = {
    integrationActive: true,
    nowMs: NOW,
    activeLogger: 'fldigi',
    modules: { wsjtx: { enabled: true }, n1mm: { enabled: true }, noaa: { enabled: false }, dxcluster: { enabled: true } },
    callbook: {},
    status: {
      last_contact: { wsjtx: ago(3), n1mm: ago(400), fldigi: ago(75) },
      logger_status: { wsjtx: 'receiving', n1mm: 'receiving', fldigi: 'connected' },
      cluster_connected: false,
      gps: { connected: true, port: '/dev/ttyUSB0' },
    },
  };
  assert.deepEqual(liveStationRows(ctx).map(liveStationLine), [
    'WSJT-X · receiving · 3 s ago',
    'N1MM+ · quiet · 6 min ago',
    'FLDigi · connected · 1 min ago',
    'GPS · connected · no data yet',
    'DX Cluster · not connected · no data yet',
  ]);
  assert.deepEqual(liveStationRows({ ...ctx, integrationActive: false }), []);
  assert.deepEqual([ageText(59.9), ageText(3600), ageText(Infinity)], ['59 s ago', '1 h ago', 'no data yet']);
});
