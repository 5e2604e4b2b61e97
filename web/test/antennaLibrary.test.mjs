// The antenna record as the editor stores it, the examples, appending with new names, the analysis
// scope, the DX antenna setups and the repair of a saved library.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { createState } from '../src/state/state.js';
import { defaultSettings } from '../src/settings/definitions.js';
import { antennaForm, antennaFromForm, newAntennaForm, restoredAntenna } from '../src/antennas/antennaRecord.js';
import { appendImportedAntennas } from '../src/antennas/appendAntennas.js';
import {
  calculateButtonLabel, chooseAnalysisAntenna, dropStaleScope, selectedAnalysisAntennas,
} from '../src/antennas/analysisScope.js';
import {
  dxSetupForm, dxSetupFromForm, effectiveDxAntennaForBand, makeDxSetupId, removeDxSetup, restoredDxSetup,
  selectDxSetupForCallsign, setupCallKey,
} from '../src/antennas/dxSetups.js';
import { checkRestoredAntennas } from '../src/antennas/index.js';
import { exampleAntenna, exampleAntennas, sampleAntennas } from '../src/antennas/sampleAntennas.js';

function workspace() {
  const st = createState(0);
  st.settings = defaultSettings();
  return st;
}

function form(fields) {
  return { ...newAntennaForm(), name: 'Test', ...fields };
}

test('a new antenna from the editor', () => {
  const a = antennaFromForm(form({ name: '  Tribander  ', bands: '20m 15m 10m', gain_by_band: '20:6.0', takeoff_by_band: '20:60-30' }));
  assert.deepEqual(a, {
    name: 'Tribander', bands: ['20', '15', '10'], antenna_type: 'Yagi Antenna', elements: 3,
    vertical_type: '1/4-wave ground mounted', loop_shape: 'Delta', loop_orientation: 'Vertical', height_agl_ft: 20,
    site_elevation_asl_ft: 0, orientation_deg: 0, power_w: 100, feedline_loss_db: 0, feedline_loss_by_band: {},
    gain_override_dbi: null, gain_override_by_band: { 20: 6 }, takeoff_angle_by_band: { 20: { min: 30, max: 60, preferred: 45 } },
    pattern_name: '', pattern_data: [], polarization: 'Horizontal', ground_system: 'Fair', notes: '', import_metadata: null,
  });
  assert.throws(() => antennaFromForm(form({ name: '  ' })), { message: 'Enter an antenna name.' });
  assert.throws(() => antennaFromForm(form({ bands: '2m, 70cm' })), { message: 'Enter at least one supported band.' });
  assert.throws(() => antennaFromForm(form({ gain_by_band: '20=6' })), { message: 'gain must use band:value, for example 20:6.0.' });
  assert.throws(() => antennaFromForm(form({ loss_by_band: '40:-1' })), {
    message: 'Feedline loss for 40 m must be from 0 to 30 dB (got “-1”).',
    field: 'loss_by_band',
  });
  // Names need not be unique.
  assert.equal(antennaFromForm(form({ name: 'Test' })).name, 'Test');
});

test('editing keeps what the editor does not show', () => {
  const edited = {
    ...antennaFromForm(form({ name: 'Loop', antenna_type: 'Loop' })),
    pattern_name: 'loop.csv', pattern_data: [[0, 0], [180, -20]], import_metadata: { source: 'antenna-definition-csv' },
  };
  const again = antennaFromForm(antennaForm(edited), edited);
  assert.deepEqual(again, edited, 'opening and saving changes nothing');
  const repatterned = antennaFromForm(antennaForm(edited), edited, { name: 'new.csv', points: [[90, -3]] });
  assert.equal(repatterned.pattern_name, 'new.csv');
  assert.deepEqual(repatterned.pattern_data, [[90, -3]]);
  assert.deepEqual(repatterned.import_metadata, { source: 'antenna-definition-csv' });
});

test('the example antennas', () => {
  assert.deepEqual(
    sampleAntennas.map((a) => a.name),
    ['6 m 5-element Yagi', 'Triband 3-element Yagi', '80 m OCF Dipole', '40 m Inverted V', '20 m Mobile Vertical'],
  );
  const tri = exampleAntenna('Triband 3-element Yagi');
  assert.deepEqual(
    [tri.bands, tri.antenna_type, tri.elements, tri.height_agl_ft, tri.site_elevation_asl_ft, tri.orientation_deg, tri.power_w],
    [['20', '15', '10'], 'Yagi Antenna', 3, 40, 80, 45, 100],
  );
  assert.deepEqual([tri.feedline_loss_db, tri.feedline_loss_by_band], [0.8, { 20: 0.7, 15: 0.8, 10: 0.9 }]);
  assert.deepEqual([tri.gain_override_dbi, tri.pattern_data, tri.polarization, tri.ground_system], [null, [], 'Horizontal', 'Fair']);
  const mobile = exampleAntenna('20 m Mobile Vertical');
  assert.deepEqual([mobile.antenna_type, mobile.vertical_type, mobile.polarization, mobile.ground_system], ['Vertical', 'Loaded/mobile', 'Vertical', 'Poor']);
  // Every example survives the editor unchanged, so none uses a value the editor cannot show.
  for (const a of sampleAntennas) {
    const { vertical_type: vt, loop_shape: ls, loop_orientation: lo } = a;
    const saved = antennaFromForm(antennaForm(a), a);
    assert.deepEqual({ ...saved, vertical_type: vt, loop_shape: ls, loop_orientation: lo }, a, a.name);
  }
  const copies = exampleAntennas();
  copies[0].name = 'changed';
  copies[1].feedline_loss_by_band[20] = 9;
  assert.equal(sampleAntennas[0].name, '6 m 5-element Yagi');
  assert.equal(exampleAntenna('Triband 3-element Yagi').feedline_loss_by_band[20], 0.7);
  assert.equal(exampleAntenna('nope'), null);
});

test('appending never overwrites and renames clashes', () => {
  const library = [];
  const first = appendImportedAntennas(library, exampleAntennas());
  assert.deepEqual(
    [first.existing, first.renamed, first.antennas, first.bands, first.gains, first.losses, first.takeoffs],
    [0, 0, 5, 12, 0, 9, 0],
  );
  appendImportedAntennas(library, exampleAntennas());
  const third = appendImportedAntennas(library, [exampleAntenna('40 m Inverted V')]);
  assert.equal(library.length, 11);
  assert.equal(library[5].name, '6 m 5-element Yagi (Imported 2)');
  assert.equal(third.added[0].name, '40 m Inverted V (Imported 3)');
  assert.equal(third.renamed, 1);
  // Case is ignored; clashes inside one batch are renamed too; an empty name gets a default.
  const lib = [{ name: 'Beam' }];
  const summary = appendImportedAntennas(lib, [{ name: 'BEAM ' }, { name: 'x' }, { name: 'X' }, { name: '' }]);
  assert.deepEqual(lib.map((a) => a.name), ['Beam', 'BEAM (Imported 2)', 'x', 'X (Imported 2)', 'Imported antenna']);
  assert.equal(summary.renamed, 2);
});

test('the analysis scope', () => {
  const st = workspace();
  st.antennas = [{ name: 'Beam' }, { name: 'Dipole' }, { name: 'Beam' }];
  assert.equal(selectedAnalysisAntennas(st).length, 3);
  assert.equal(calculateButtonLabel(st), 'Calculate All Antennas');

  st.results = [{ band: '20' }];
  st.seasonal = { Winter: [] };
  assert.equal(chooseAnalysisAntenna('Beam', st), 'Analysis antenna selected: Beam. Run Calculate Selected Antenna.');
  assert.deepEqual([st.results, st.seasonal], [[], {}]);
  assert.deepEqual(selectedAnalysisAntennas(st), [st.antennas[0], st.antennas[2]], 'every antenna of that name');
  assert.equal(calculateButtonLabel(st), 'Calculate Selected Antenna');

  assert.equal(chooseAnalysisAntenna('Gone', st), 'Analysis scope set to all antennas. Run Calculate All Antennas.');
  assert.equal(st.analysisAntenna, '');

  st.analysisAntenna = 'Dipole';
  st.antennas = st.antennas.filter((a) => a.name !== 'Dipole');
  assert.equal(selectedAnalysisAntennas(st).length, 2, 'a scope that names no antenna means all');
  assert.equal(dropStaleScope(st), true);
  assert.equal(st.analysisAntenna, '');
  assert.equal(dropStaleScope(st), false);
});

test('callsign keys of DX setups', () => {
  const cases = [
    ['dl1abc/mm', 'DL1ABC'], [' K1ABC/P ', 'K1ABC'], ['K1ABC/QRP', 'K1ABC'], ['K1ABC/AM', 'K1ABC'], ['K1ABC/M', 'K1ABC'],
    ['K1ABC/R', 'K1ABC'], ['K1ABC/A', 'K1ABC'], ['K1ABC/1', 'K1ABC/1'], ['K1ABC/P/M', 'K1ABC/P'], ['VK/K1ABC', 'VK/K1ABC'],
    ['K1ABC/PM', 'K1ABC/PM'], ['', ''], [null, ''],
  ];
  for (const [call, key] of cases) assert.equal(setupCallKey(call), key, String(call));
  assert.equal(makeDxSetupId(0, () => 0), 'dx-0-000000');
  assert.equal(makeDxSetupId(1_700_000_000_000, () => 0.999), 'dx-loyw3v28-zzzzzz');
  assert.match(makeDxSetupId(), /^dx-[0-9a-z]+-[0-9a-z]{6}$/);
});

function dxWorkspace() {
  const st = workspace();
  st.dxAntennaSetups = [
    { id: 'a', name: 'Any station', callsign: '', description: '', polarization: '', default_gain_dbi: 2, default_loss_db: -1, gain_by_band: {}, loss_by_band: {} },
    { id: 'b', name: 'Beam', callsign: 'DL1ABC', description: '4-el Yagi', polarization: 'Horizontal', default_gain_dbi: 7,
      default_loss_db: 0.5, gain_by_band: { 20: 8.1, 15: 0, 10: '' }, loss_by_band: { 20: -2 } },
  ];
  return st;
}

test('the DX setup of a callsign', () => {
  const st = dxWorkspace();
  assert.equal(selectDxSetupForCallsign('dl1abc/MM', st), true);
  assert.equal(st.activeDxAntennaSetupId, 'b');
  assert.equal(st.settings.dx_antenna_source, 'Manual entry', 'the source is left alone');
  assert.equal(selectDxSetupForCallsign('DL1ABC/1', st), false);
  assert.equal(selectDxSetupForCallsign('', st), false);
  assert.equal(st.activeDxAntennaSetupId, 'b');
});

test('the far station antenna on each band', () => {
  const st = dxWorkspace();
  const eff = (band) => {
    const { setup, ...rest } = effectiveDxAntennaForBand(band, st);
    return { ...rest, setup: setup?.id ?? null };
  };
  st.settings.dx_antenna_gain_dbi = 4;
  st.settings.dx_feedline_loss_db = -2;
  st.settings.dx_antenna_type = '';
  assert.deepEqual(eff('20'), {
    source: 'Manual entry', description: 'Unknown', gain_dbi: 4, loss_db: 0, polarization: 'Operator specified/unknown', setup: null,
  });
  st.settings.dx_antenna_source = 'Unknown/default';
  assert.deepEqual(eff('20'), { source: 'Unknown/default', description: 'Unknown', gain_dbi: 0, loss_db: 0, polarization: 'Unknown', setup: null });
  st.settings.dx_antenna_source = 'Saved DX station setup';
  assert.deepEqual(eff('20'), {
    source: 'Saved DX station setup', description: 'No saved setup selected', gain_dbi: 0, loss_db: 0, polarization: 'Unknown', setup: null,
  });
  st.activeDxAntennaSetupId = 'b';
  const saved = { source: 'Saved DX setup: Beam', description: '4-el Yagi', polarization: 'Horizontal', setup: 'b' };
  assert.deepEqual(eff('20'), { ...saved, gain_dbi: 8.1, loss_db: 0 }, 'band values, a negative loss read as 0');
  assert.deepEqual(eff('15'), { ...saved, gain_dbi: 0, loss_db: 0.5 }, 'a band gain of 0 is used');
  assert.deepEqual(eff('10'), { ...saved, gain_dbi: 7, loss_db: 0.5 }, 'an empty band gain falls back to the default');
  st.activeDxAntennaSetupId = 'a';
  assert.deepEqual(eff('40'), {
    source: 'Saved DX setup: Any station', description: 'Any station', gain_dbi: 2, loss_db: 0, polarization: 'Unknown', setup: 'a',
  });
});

test('the DX setup editor', () => {
  const st = dxWorkspace();
  assert.deepEqual(dxSetupForm(null, 'K1ABC'), {
    name: '', callsign: 'K1ABC', description: '', polarization: 'Unknown', default_gain_dbi: '0', default_loss_db: '0',
    gain_by_band: '', loss_by_band: '', notes: '',
  });
  const edited = { ...st.dxAntennaSetups[1], loss_by_band: { 20: 0.3 } };
  const again = dxSetupFromForm(dxSetupForm(edited), edited, 'new-id');
  assert.equal(again.id, 'b');
  assert.deepEqual([again.gain_by_band, again.loss_by_band], [{ 20: 8.1, 15: 0 }, { 20: 0.3 }]);
  const fresh = dxSetupFromForm({ ...dxSetupForm(null), name: ' Vert ', callsign: ' ja1xyz/p', default_loss_db: '-3', default_gain_dbi: 'abc' }, null, 'new-id');
  assert.deepEqual(
    [fresh.id, fresh.name, fresh.callsign, fresh.default_loss_db, fresh.default_gain_dbi],
    ['new-id', 'Vert', 'JA1XYZ/P', 0, 0],
  );
  const failures = [
    [{ name: '' }, 'Enter a setup name.'],
    [{ name: 'x', gain_by_band: '20=5' }, 'band-specific gain must use band:value, for example 20:6.0.'],
    [{ name: 'x', gain_by_band: '12:-101' }, 'Band-specific gain for 12 m must be from -30 to 30 dBi (got “-101”).'],
    [{ name: 'x', loss_by_band: '20:-1' }, 'Band-specific loss for 20 m must be from 0 to 30 dB (got “-1”).'],
  ];
  for (const [fields, message] of failures) {
    assert.throws(() => dxSetupFromForm({ ...dxSetupForm(null), ...fields }, null, 'id'), { message });
  }
});

test('deleting DX setups', () => {
  const st = dxWorkspace();
  st.settings.dx_antenna_source = 'Saved DX station setup';
  st.activeDxAntennaSetupId = 'b';
  assert.equal(removeDxSetup(st, 0).id, 'a');
  assert.equal(st.activeDxAntennaSetupId, 'b', 'deleting another setup keeps the selection');
  assert.equal(removeDxSetup(st, 5), null);
  removeDxSetup(st, 0);
  assert.equal(st.activeDxAntennaSetupId, '');
  assert.equal(st.settings.dx_antenna_source, 'Manual entry', 'the last saved setup was the source');

  const other = dxWorkspace();
  other.activeDxAntennaSetupId = 'a';
  other.settings.dx_antenna_source = 'Unknown/default';
  removeDxSetup(other, 0);
  assert.equal(other.activeDxAntennaSetupId, 'b', 'the first remaining setup is selected');
  removeDxSetup(other, 0);
  assert.equal(other.settings.dx_antenna_source, 'Unknown/default');
});

test('a damaged saved library is repaired record by record', () => {
  const st = workspace();
  const tri = exampleAntenna('Triband 3-element Yagi');
  st.antennas = [tri, null, 5, 'x', {
    name: 7, bands: '20m 40m', power_w: null, height_agl_ft: 'x', orientation_deg: -90, elements: 'many',
    gain_override_dbi: '', gain_override_by_band: [], pattern_data: 'x', notes: { a: 1 }, import_metadata: 'x',
  }];
  st.dxAntennaSetups = [{ name: 'At DX', default_gain_dbi: 'abc', default_loss_db: -2, polarization: 'Sideways', gain_by_band: 3 }, [], null];
  st.analysisAntenna = 4;
  checkRestoredAntennas(st);
  assert.equal(st.antennas.length, 2);
  assert.deepEqual(st.antennas[0], tri, 'a sound record comes back unchanged');
  assert.deepEqual(st.antennas[1], {
    name: '7', bands: ['40', '20'], antenna_type: '', elements: 0, vertical_type: '', loop_shape: '', loop_orientation: '',
    height_agl_ft: 20, site_elevation_asl_ft: 0, orientation_deg: 270, power_w: 100, feedline_loss_db: 0,
    feedline_loss_by_band: {}, gain_override_dbi: null, gain_override_by_band: {}, takeoff_angle_by_band: {},
    pattern_name: '', pattern_data: [], polarization: '', ground_system: '', notes: '', import_metadata: null,
  });
  assert.equal(st.dxAntennaSetups.length, 1);
  const setup = st.dxAntennaSetups[0];
  assert.match(setup.id, /^dx-/);
  assert.deepEqual(
    [setup.default_gain_dbi, setup.default_loss_db, setup.polarization, setup.gain_by_band],
    [0, 0, 'Unknown', {}],
  );
  assert.equal(st.analysisAntenna, '');
  assert.equal(restoredAntenna([]), null);
  assert.deepEqual(restoredDxSetup({ id: 'keep', name: 'x' }, 'new').id, 'keep');
});
