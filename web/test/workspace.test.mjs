// The saved workspace: what goes in, and how a damaged copy is taken back member by member.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { createState } from '../src/state/state.js';
import { buildSnapshot, restoreSnapshot } from '../src/state/snapshot.js';
import { formatFieldTime, parseFieldTime } from '../src/shell/analysisTime.js';
import { placeMenuList } from '../src/shell/menus.js';

function workspace() {
  const st = createState(1_000_000);
  st.settings = { path_mode: 'Short path', tx_power_w: 100 };
  st.displayStates = { path_mode: 'Editable', tx_power_w: 'Hidden' };
  return st;
}

test('initial workspace', () => {
  const st = createState(1_000_000);
  assert.equal(st.profile, 'Basic HF');
  assert.equal(st.activeLogger, 'manual');
  assert.deepEqual(st.ui, { density: 'compact', grayline: true, autoFitMap: true, theme: 'metallic-aurora' });
  assert.equal(st.externalEventCutoff, 970_000);
  assert.equal(st.editingAntenna, -1);
  assert.ok(st.processedIntegrationEvents instanceof Set);
  assert.equal(st.analysisTimeLocked, false);
  assert.notEqual(createState().ui, st.ui, 'each workspace has its own ui object');
});

test('snapshot round trip', () => {
  const st = workspace();
  st.origin = { label: 'FN31PR', latitude: 41.7, longitude: -72.7, grid: 'FN31PR' };
  st.recentAnalyses = [{ call: 'DL1ABC' }];
  st.analysisTimeLocked = true;
  const snap = JSON.parse(JSON.stringify(buildSnapshot(st, { originInput: 'FN31pr', mode: 'CW', dateTime: '2024-06-01T12:00', dxCall: '' })));
  assert.equal(snap.originInput, 'FN31pr');
  assert.equal(snap.dxCall, '');

  const fresh = workspace();
  const fields = restoreSnapshot(fresh, snap);
  assert.deepEqual(fresh.origin, st.origin);
  assert.deepEqual(fresh.recentAnalyses, st.recentAnalyses);
  assert.equal(fresh.analysisTimeLocked, true);
  assert.deepEqual(fields, { originInput: 'FN31pr', destinationInput: '', mode: 'CW', dateTime: '2024-06-01T12:00' });
});

test('a portable GPS position is never saved as the home station', () => {
  const st = workspace();
  st.origin = { latitude: 1, longitude: 2, portable_gps: true };
  st.gpsPortableActive = true;
  st.gpsHomeSnapshot = { origin: { latitude: 41.7, longitude: -72.7 }, originInput: 'FN31pr' };
  const snap = buildSnapshot(st, { originInput: 'JJ00', dxCall: '' });
  assert.deepEqual(snap.origin, { latitude: 41.7, longitude: -72.7 });
  assert.equal(snap.originInput, 'FN31pr');
  st.gpsPortableActive = false;
  assert.equal(buildSnapshot(st, { originInput: 'JJ00' }).originInput, 'JJ00');
  st.dxCall = 'K1ABC';
  assert.equal(buildSnapshot(st, { dxCall: '' }).dxCall, 'K1ABC', 'the workspace call when the field is empty');
});

test('bad members are skipped one by one', () => {
  const st = workspace();
  const before = structuredClone({ antennas: st.antennas, ui: st.ui, profile: st.profile });
  const fields = restoreSnapshot(st, {
    settings: JSON.parse('{"path_mode":"Long path","retired_setting":5,"__proto__":{"polluted":true}}'),
    displayStates: { tx_power_w: 'Summary', retired_setting: 'Editable' },
    customProfiles: JSON.parse('{"Mine":{"path_mode":"Hidden","retired_setting":"Editable"},"Broken":"x","__proto__":{"path_mode":"Hidden"}}'),
    profile: '',
    antennas: { not: 'a list' },
    dxAntennaSetups: [{ id: 'a' }],
    analysisAntenna: 7,
    recentLocations: Array.from({ length: 20 }, (_, i) => ({ i })),
    recentAnalyses: Array.from({ length: 10 }, (_, i) => ({ i })),
    analysisTimeLocked: 'true',
    gpsPositionLocked: true,
    dxCall: ' dl1abc ',
    activeLogger: null,
    ui: { theme: 'aurora-path' },
    origin: { latitude: null, longitude: 5 },
    destination: { latitude: '52.5', longitude: '5', grid: 'JO22' },
    mode: 42,
  });
  assert.deepEqual(st.settings, { path_mode: 'Long path', tx_power_w: 100 });
  assert.equal({}.polluted, undefined);
  assert.deepEqual(st.displayStates, { path_mode: 'Editable', tx_power_w: 'Summary' });
  assert.deepEqual(Object.keys(st.customProfiles), ['Mine', '__proto__']);
  assert.deepEqual(st.customProfiles.Mine, { path_mode: 'Hidden' });
  assert.equal(Object.getPrototypeOf(st.customProfiles), Object.prototype, 'a profile named __proto__ is only a name');
  assert.equal(st.profile, before.profile);
  assert.deepEqual(st.antennas, before.antennas);
  assert.deepEqual(st.dxAntennaSetups, [{ id: 'a' }]);
  assert.equal(st.analysisAntenna, '');
  assert.equal(st.recentLocations.length, 12);
  assert.equal(st.recentLocations[0].i, 0);
  assert.equal(st.recentAnalyses.length, 8);
  assert.equal(st.analysisTimeLocked, false);
  assert.equal(st.gpsPositionLocked, true);
  assert.equal(st.dxCall, 'DL1ABC');
  assert.equal(st.activeLogger, 'manual');
  assert.deepEqual(st.ui, { ...before.ui, theme: 'aurora-path' });
  assert.equal(st.origin, null, 'a blank latitude is not 0°');
  assert.deepEqual(st.destination, { latitude: 52.5, longitude: 5, grid: 'JO22' });
  assert.deepEqual(fields, {});
});

test('snapshots that are not objects change nothing', () => {
  for (const snap of [null, 'text', 42, [1, 2], undefined]) {
    const st = workspace();
    assert.equal(restoreSnapshot(st, snap), null);
    assert.deepEqual(st.settings, workspace().settings);
  }
});

test('analysis time field', () => {
  assert.equal(formatFieldTime(Date.UTC(2024, 5, 1, 12, 34, 56)), '2024-06-01T12:30');
  assert.equal(formatFieldTime(Date.UTC(2024, 5, 1, 12, 35, 0)), '2024-06-01T12:35');
  assert.equal(parseFieldTime('2024-06-01T12:00'), Date.UTC(2024, 5, 1, 12, 0));
  assert.equal(parseFieldTime(' 2024-06-01T12:00:45 '), Date.UTC(2024, 5, 1, 12, 0));
  for (const bad of ['', '2024-06-01', '2024-02-30T10:00', '2024-13-01T10:00', '2024-06-01T24:00', 'soon', null]) {
    assert.ok(Number.isNaN(parseFieldTime(bad)), String(bad));
  }
});

test('menu lists stay inside the window', () => {
  // Room on the right: aligned to the menu's left edge.
  assert.equal(placeMenuList(100, 160, 230, 1440), 0);
  // Too close to the right edge: aligned to the menu's right edge instead.
  assert.equal(placeMenuList(1380, 1430, 230, 1440), 50 - 230);
  // A window narrower than the list: starts 8 px from the left edge.
  assert.equal(placeMenuList(300, 350, 344, 360), 8 - 300);
});
