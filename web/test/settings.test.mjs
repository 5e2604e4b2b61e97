// Model settings: the table, what a control stores, what a saved copy may bring back, and profiles.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { BAND_FREQUENCIES, BAND_ORDER } from '../src/core/bands.js';
import { createState } from '../src/state/state.js';
import { buildSnapshot, restoreSnapshot } from '../src/state/snapshot.js';
import { ADVANCED_DEFS, DEF_BY_KEY, SETTING_SECTIONS, defaultSettings } from '../src/settings/definitions.js';
import {
  DEFAULT_DISPLAY, PROFILES, PROFILE_NAMES, applyProfile, profileNames, resetModelWorkspace, saveCustomProfile,
} from '../src/settings/profiles.js';
import {
  checkRestoredSettings, fillSettingDefaults, formatSettingValue, restoredSettingValue, restoredSettings, settingWithinLimits,
  settingValueFromInput,
} from '../src/settings/settingValues.js';

function workspace() {
  const st = createState(0);
  fillSettingDefaults(st);
  return st;
}

test('bands and their centre frequencies', () => {
  assert.deepEqual(BAND_ORDER, ['160', '80', '60', '40', '30', '20', '17', '15', '12', '10', '6']);
  assert.deepEqual(
    BAND_ORDER.map((b) => BAND_FREQUENCIES[b]),
    [1.9, 3.75, 5.35, 7.15, 10.12, 14.175, 18.118, 21.225, 24.94, 28.4, 50.2],
  );
});

test('the settings table', () => {
  assert.equal(ADVANCED_DEFS.length, 39);
  assert.equal(new Set(ADVANCED_DEFS.map((d) => d.key)).size, 39);
  // Sections appear in page order, each as one block.
  const order = ADVANCED_DEFS.map((d) => d.section).filter((s, i, all) => s !== all[i - 1]);
  assert.deepEqual(order, SETTING_SECTIONS);
  for (const d of ADVANCED_DEFS) {
    assert.equal(DEF_BY_KEY[d.key], d);
    assert.ok(d.label && d.help, d.key);
    if (d.type === 'choice') assert.ok(d.choices.includes(d.def), `${d.key} default is one of its choices`);
    if (d.type === 'number') {
      assert.equal(typeof d.def, 'number', d.key);
      assert.ok(d.def >= (d.min ?? -Infinity) && d.def <= (d.max ?? Infinity), `${d.key} default within its limits`);
    }
  }
  // A few entries as literals, in case the table drifts.
  assert.deepEqual(
    { ...DEF_BY_KEY.reliability_pct },
    {
      key: 'reliability_pct', label: 'Target reliability (%)', section: 'Route', type: 'number', def: 70, min: 10,
      max: 99, step: 1, help: 'Higher targets make the ranking more conservative.',
    },
  );
  assert.equal(DEF_BY_KEY.receiver_sensitivity_dbm.def, -120);
  assert.deepEqual(DEF_BY_KEY.dx_antenna_source.choices, ['Manual entry', 'Saved DX station setup', 'Unknown/default']);
  assert.equal(DEF_BY_KEY.terrain_profile_file.type, 'file');
  assert.equal(DEF_BY_KEY.terrain_profile_file.def, '');
  assert.equal(DEF_BY_KEY.logger_autofill_fields.def, 'Call, grid, band, mode');
  const defaults = defaultSettings();
  assert.equal(Object.keys(defaults).length, 39);
  assert.notEqual(defaultSettings(), defaults, 'a fresh object each time');
});

test('what a control stores for what was typed', () => {
  const rel = DEF_BY_KEY.reliability_pct;
  const cases = [
    ['150', 150], // limits are hints: the model applies its own bounds
    ['-5', -5],
    ['', 0], // an emptied field gives 0, not the default
    ['   ', 0],
    ['abc', 70],
    ['NaN', 70],
    ['Infinity', 70],
    ['1e400', 70], // overflows to infinity
    ['1e308', 1e308],
    [' 42.5 ', 42.5],
  ];
  for (const [typed, stored] of cases) assert.equal(settingValueFromInput(rel, typed), stored, JSON.stringify(typed));
  assert.equal(settingValueFromInput(DEF_BY_KEY.receiver_sensitivity_dbm, ''), 0);
  assert.equal(settingValueFromInput(DEF_BY_KEY.dx_antenna_type, ' Yagi '), ' Yagi ');
  assert.equal(settingValueFromInput(DEF_BY_KEY.path_mode, 'Long path'), 'Long path');
});

test('values brought back from a saved copy', () => {
  const rel = DEF_BY_KEY.reliability_pct;
  for (const [stored, restored] of [
    [85, 85], ['85', 85], [150, 150], [null, 70], ['', 70], ['abc', 70], [{}, 70], [[5], 70], [true, 70], [NaN, 70],
    [Infinity, 70],
  ]) {
    assert.equal(restoredSettingValue(rel, stored), restored, JSON.stringify(stored));
  }
  assert.equal(restoredSettingValue(DEF_BY_KEY.path_mode, 'Sideways'), 'Short path');
  assert.equal(restoredSettingValue(DEF_BY_KEY.path_mode, 'Long path'), 'Long path');
  assert.equal(restoredSettingValue(DEF_BY_KEY.dx_antenna_type, 7), 'Unknown');
  assert.equal(restoredSettingValue(DEF_BY_KEY.terrain_profile_file, null), '');
  const all = restoredSettings({ reliability_pct: 90, retired: 1 });
  assert.equal(all.reliability_pct, 90);
  assert.equal(all.retired, undefined);
  assert.equal(all.manual_kp, 2);
  assert.deepEqual(restoredSettings('junk'), defaultSettings());
});

test('number settings read within their limits', () => {
  const cases = [
    [{ reliability_pct: 150 }, 'reliability_pct', 99],
    [{ reliability_pct: 5 }, 'reliability_pct', 10],
    [{ reliability_pct: 'abc' }, 'reliability_pct', 70],
    [{}, 'reliability_pct', 70],
    [{ manual_kp: -1 }, 'manual_kp', 0],
    [{ ground_conductivity_ms_m: 0 }, 'ground_conductivity_ms_m', 0.1],
    [{ magnetic_declination_deg: -12.5 }, 'magnetic_declination_deg', -12.5], // no limits given
  ];
  for (const [settings, key, expected] of cases) assert.equal(settingWithinLimits(settings, key), expected, `${key} ${JSON.stringify(settings)}`);
  assert.throws(() => settingWithinLimits({}, 'tx_power_w'), /Unknown setting/);
});

test('setting values as text', () => {
  assert.equal(formatSettingValue(DEF_BY_KEY.local_noise_penalty_db, 0), '0');
  assert.equal(formatSettingValue(DEF_BY_KEY.manual_kp, 2.5), '2.5');
  assert.equal(formatSettingValue(DEF_BY_KEY.terrain_profile_file, ''), 'Not set');
  assert.equal(formatSettingValue(DEF_BY_KEY.dx_antenna_type, undefined), 'Not set');
  assert.equal(formatSettingValue(DEF_BY_KEY.path_mode, 'Long path'), 'Long path');
});

test('initial view and built-in profiles', () => {
  assert.deepEqual(PROFILE_NAMES, [
    'Basic HF', 'Advanced HF', '6-Meter DX', 'Regional/NVIS', 'Mobile Station', 'Contest Station', 'Portable/POTA',
    'Full Engineering View',
  ]);
  for (const name of PROFILE_NAMES) assert.equal(Object.keys(PROFILES[name]).length, 39, name);
  assert.ok(Object.values(PROFILES['Full Engineering View']).every((s) => s === 'Editable'));
  // Spot checks across the matrix, including where the initial view differs from "Basic HF".
  const expect = [
    [DEFAULT_DISPLAY, 'bearing_reference', 'Summary'],
    [DEFAULT_DISPLAY, 'nearby_location_radius_miles', 'Editable'],
    [PROFILES['Basic HF'], 'nearby_location_radius_miles', 'Hidden'],
    [PROFILES['Basic HF'], 'dx_antenna_gain_dbi', 'Summary'],
    [PROFILES['Regional/NVIS'], 'path_mode', 'Hidden'],
    [PROFILES['Regional/NVIS'], 'dielectric_constant', 'Editable'],
    [PROFILES['Portable/POTA'], 'building_loss_db', 'Summary'],
    [PROFILES['Contest Station'], 'receiver_noise_floor_dbm', 'Editable'],
    [PROFILES['6-Meter DX'], 'beacon_evidence', 'Editable'],
  ];
  for (const [view, key, state] of expect) assert.equal(view[key], state, key);
});

test('applying a profile changes what is shown, never a value', () => {
  const st = workspace();
  st.settings.path_mode = 'Long path';
  const values = structuredClone(st.settings);
  assert.equal(applyProfile(st, 'Regional/NVIS'), true);
  assert.equal(st.displayStates.path_mode, 'Hidden');
  assert.equal(st.settings.path_mode, 'Long path');
  assert.deepEqual(st.settings, values);
  assert.equal(st.profile, 'Regional/NVIS');

  const before = structuredClone(st.displayStates);
  assert.equal(applyProfile(st, 'No such profile'), false);
  assert.deepEqual(st.displayStates, before);
  assert.equal(st.profile, 'Regional/NVIS');
});

test('custom profiles', () => {
  const st = workspace();
  st.displayStates.magnetic_declination_deg = 'Editable';
  assert.equal(saveCustomProfile(st, '  Shack  '), 'Shack');
  assert.equal(st.profile, 'Shack');
  assert.equal(st.customProfiles.Shack.magnetic_declination_deg, 'Editable');
  assert.equal(saveCustomProfile(st, '   '), null);
  assert.equal(saveCustomProfile(st, null), null, 'a cancelled prompt');
  assert.deepEqual(Object.keys(st.customProfiles), ['Shack']);

  applyProfile(st, 'Basic HF');
  assert.equal(applyProfile(st, 'Shack'), true);
  assert.equal(st.displayStates.magnetic_declination_deg, 'Editable');

  // Saved under a built-in name: stored, listed once, but the built-in wins.
  saveCustomProfile(st, 'Basic HF');
  assert.ok(st.customProfiles['Basic HF']);
  assert.deepEqual(profileNames(st.customProfiles), [...PROFILE_NAMES, 'Shack']);
  applyProfile(st, 'Basic HF');
  assert.deepEqual(st.displayStates, PROFILES['Basic HF']);

  // A damaged custom profile shows its unreadable entries as hidden.
  st.customProfiles.Odd = { path_mode: 'Sometimes', reliability_pct: 'Summary' };
  applyProfile(st, 'Odd');
  assert.equal(st.displayStates.path_mode, 'Hidden');
  assert.equal(st.displayStates.reliability_pct, 'Summary');
});

test('a reset keeps the libraries and drops the analysis', () => {
  const st = workspace();
  st.settings.reliability_pct = 95;
  st.displayStates.path_mode = 'Hidden';
  st.profile = 'Shack';
  st.customProfiles = { Shack: { ...DEFAULT_DISPLAY } };
  st.antennas = [{ name: 'Beam' }];
  st.dxAntennaSetups = [{ id: 'dx-1', name: 'At DX' }];
  st.savedLocations = [{ label: 'Home' }];
  st.analysisAntenna = 'Beam';
  st.results = [{ band: '20' }];
  st.seasonal = { Winter: [] };
  st.solar = { f107: 150 };
  resetModelWorkspace(st);
  assert.deepEqual(st.settings, defaultSettings());
  assert.deepEqual(st.displayStates, DEFAULT_DISPLAY);
  assert.equal(st.profile, 'Basic HF');
  assert.equal(st.analysisAntenna, '');
  assert.deepEqual([st.results, st.seasonal, st.solar], [[], {}, null]);
  assert.deepEqual(st.antennas, [{ name: 'Beam' }]);
  assert.deepEqual(st.dxAntennaSetups, [{ id: 'dx-1', name: 'At DX' }]);
  assert.deepEqual(st.savedLocations, [{ label: 'Home' }]);
  assert.deepEqual(Object.keys(st.customProfiles), ['Shack']);
});

test('whatever was typed, the saved workspace reloads without NaN', () => {
  const junk = ['', ' ', 'abc', '-5', '1e400', '-1e400', 'NaN', 'Infinity', '1e308', '0x10', '12abc'];
  const numberDefs = ADVANCED_DEFS.filter((d) => d.type === 'number');
  for (const typed of junk) {
    const st = workspace();
    for (const d of numberDefs) st.settings[d.key] = settingValueFromInput(d, typed);
    const text = JSON.stringify(buildSnapshot(st));
    const fresh = workspace();
    restoreSnapshot(fresh, JSON.parse(text));
    checkRestoredSettings(fresh);
    for (const d of numberDefs) {
      assert.ok(Number.isFinite(fresh.settings[d.key]), `${d.key} from ${JSON.stringify(typed)}`);
      assert.equal(fresh.settings[d.key], st.settings[d.key], `${d.key} survives the reload`);
    }
  }
});

test('a damaged saved copy of the settings', () => {
  const st = workspace();
  restoreSnapshot(st, {
    settings: { reliability_pct: 'abc', path_mode: 'Sideways', manual_kp: null, dx_antenna_type: 12, retired: 1 },
    displayStates: { path_mode: 'Visible', reliability_pct: 'Summary' },
    customProfiles: { Good: { path_mode: 'Editable' }, Bad: 'x', '  ': { path_mode: 'Editable' } },
    profile: 5,
  });
  checkRestoredSettings(st);
  assert.equal(st.settings.reliability_pct, 70);
  assert.equal(st.settings.path_mode, 'Short path');
  assert.equal(st.settings.manual_kp, 2);
  assert.equal(st.settings.dx_antenna_type, 'Unknown');
  assert.equal(st.settings.retired, undefined);
  assert.equal(st.displayStates.path_mode, 'Hidden');
  assert.equal(st.displayStates.reliability_pct, 'Summary');
  assert.deepEqual(Object.keys(st.customProfiles), ['Good']);
  assert.equal(st.customProfiles.Good.path_mode, 'Editable');
  assert.equal(st.customProfiles.Good.reliability_pct, 'Hidden');
  assert.equal(st.profile, 'Basic HF');
});
