// Site, receive-side and evidence adjustments, with the notes that explain them.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { advancedAdjustment, evidenceBonus, signedDb, terrainProfileHorizon } from '../src/model/index.js';

// Every contribution switched off, so one case shows one step.
const NEUTRAL = { prediction_mode: 'Typical', reliability_pct: 50, local_noise_penalty_db: 0, receiver_sensitivity_dbm: -110 };
const dipole = { antenna_type: 'Flat Top Dipole', height_agl_ft: 30, site_elevation_asl_ft: 0 };
const vertical = { antenna_type: 'Vertical', height_agl_ft: 30, site_elevation_asl_ft: 0 };
const adjust = (settings, { antenna = dipole, mechanism = 'F2-layer skywave', angle = 10, ...context } = {}) =>
  advancedAdjustment(antenna, '20', mechanism, angle, { settings, ...context });
const near = (actual, expected, msg) => assert.ok(Math.abs(actual - expected) < 0.005, `${msg} ${actual} vs ${expected}`);

test('defaults: conservative posture, 70 % reliability, 3 dB local noise, -120 dBm receiver', () => {
  for (const settings of [{}, undefined]) {
    const { db, notes } = adjust(settings);
    near(db, -7.1, 'sum');
    assert.deepEqual(notes, ['conservative scenario -4.0 dB', '70% reliability target -1.6 dB', 'local noise -3.0 dB', 'receiver sensitivity +1.5 dB']);
  }
  near(adjust({ prediction_mode: 'Optimistic', reliability_pct: 50 }).db, 1.5, 'optimistic at 50 %');
});

test('each step alone: contribution and note', () => {
  const cases = [
    [{ reliability_pct: 99 }, -3.92, '99% reliability target -3.9 dB'],
    [{ reliability_pct: 10 }, 3.2, '10% reliability target +3.2 dB'],
    [{ reliability_pct: 150 }, -3.92, '99% reliability target -3.9 dB'],
    [{ reliability_pct: 51 }, -0.08, null],
    [{ reliability_pct: 'high' }, 0, null],
    [{ prediction_mode: 'Reckless' }, 0, null],
    [{ local_noise_penalty_db: 6.25 }, -6.25, 'local noise -6.3 dB'],
    [{ local_noise_penalty_db: -6 }, 0, null],
    [{ polarization_mismatch_db: 2 }, -2, 'polarization mismatch -2.0 dB'],
    [{ receiver_noise_floor_dbm: -125 }, 1, 'receiver noise floor +1.0 dB'],
    [{ receiver_noise_floor_dbm: -60 }, -3, 'receiver noise floor -3.0 dB'],
    [{ horizon_obstruction_deg: 15 }, -3.5, 'horizon blockage -3.5 dB'],
    [{ horizon_obstruction_deg: 50 }, -18, 'horizon blockage -18.0 dB'],
    [{ horizon_obstruction_deg: 9 }, 0, null],
    [{ terrain_loss_db: 1, tree_loss_db: 2, building_loss_db: -5 }, -3, 'terrain/clutter -3.0 dB'],
    [{ beacon_evidence: 'Strong', cluster_evidence: 'Strong' }, 4.4, 'live/observed validation +4.4 dB'],
    [{ beacon_evidence: 'Weak', cluster_evidence: 'Certain' }, 0.6, 'live/observed validation +0.6 dB'],
    [{ receiver_sensitivity_dbm: -140 }, 4, 'receiver sensitivity +4.0 dB'],
    [{ receiver_sensitivity_dbm: -90 }, -3, 'receiver sensitivity -3.0 dB'],
    [{ receiver_sensitivity_dbm: '' }, -3, 'receiver sensitivity -3.0 dB'],
    [{ ground_conductivity_ms_m: 50 }, 0, null],
  ];
  for (const [change, db, note] of cases) {
    const result = adjust({ ...NEUTRAL, ...change });
    const label = JSON.stringify(change);
    near(result.db, db, label);
    assert.deepEqual(result.notes, note ? [note] : [], label);
  }
});

test('ground constants count for verticals and ground wave only', () => {
  const ground = (change, options) => adjust({ ...NEUTRAL, ...change }, options);
  near(ground({ ground_conductivity_ms_m: 50 }, { antenna: vertical }).db, 2, 'vertical');
  near(ground({ ground_conductivity_ms_m: 50 }, { mechanism: 'Ground wave' }).db, 2, 'ground wave');
  near(ground({ ground_conductivity_ms_m: 50 }).db, 0, 'dipole on F2');
  const poor = ground({ ground_conductivity_ms_m: 0, dielectric_constant: 130 }, { antenna: vertical });
  near(poor.db, -3.4 + 0.7, 'conductivity 0 read as 0.1');
  assert.deepEqual(poor.notes, ['ground conductivity -3.4 dB', 'dielectric constant +0.7 dB']);
});

test('far-station antenna: manual values, a saved setup, or a per-band supplier', () => {
  near(adjust({ ...NEUTRAL, dx_antenna_gain_dbi: 6, dx_feedline_loss_db: 1.5 }).db, 4.5, 'manual settings');
  assert.deepEqual(adjust({ ...NEUTRAL, dx_antenna_gain_dbi: 6, dx_feedline_loss_db: 1.5 }).notes, [
    'Manual entry: 6.0 dBi gain, 1.5 dB loss (+4.5 dB net)',
  ]);
  const saved = adjust(NEUTRAL, { dxAntennaForBand: () => ({ source: 'Saved DX setup: Beam', gain_dbi: 0, loss_db: 0 }) });
  assert.deepEqual(saved.notes, ['Saved DX setup: Beam: 0.0 dBi gain, 0.0 dB loss (+0.0 dB net)'], 'written even at 0 net');
  const perBand = adjust(NEUTRAL, { dxAntennaForBand: (band) => ({ source: 'Manual entry', gain_dbi: band === '20' ? 3 : 9, loss_db: -2 }) });
  near(perBand.db, 3, 'negative loss read as 0');
  assert.deepEqual(adjust({ ...NEUTRAL, dx_antenna_source: 'Unknown/default', dx_antenna_gain_dbi: 9 }).notes, [
    'Unknown/default: 0.0 dBi gain, 0.0 dB loss (+0.0 dB net)',
  ]);
});

test('terrain profile raises the horizon and names it', () => {
  const eye = { ...dipole, height_agl_ft: 28, site_elevation_asl_ft: 500 };
  const profile = { name: 'ridge.csv', text: 'mi,ft\n1,1056\n' };
  near(terrainProfileHorizon(eye, profile), 5.71, '528 ft up one mile out');
  const blocked = adjust(NEUTRAL, { antenna: eye, terrainProfile: profile, angle: 3 });
  near(blocked.db, -0.7 * (5.7106 - 3), 'blockage above a 3° path');
  assert.deepEqual(blocked.notes, ['profile-derived horizon 5.7°', 'horizon blockage -1.9 dB']);
  const clear = adjust({ ...NEUTRAL, horizon_obstruction_deg: 2 }, { antenna: eye, terrainProfile: profile, angle: 20 });
  assert.deepEqual(clear.notes, ['profile-derived horizon 5.7°'], 'named even without blockage');
  const lower = adjust({ ...NEUTRAL, horizon_obstruction_deg: 8 }, { antenna: eye, terrainProfile: profile, angle: 3 });
  assert.deepEqual(lower.notes, ['horizon blockage -3.5 dB'], 'the manual horizon is higher');
});

test('a loss that rounds to zero keeps its minus sign', () => {
  for (const [value, text] of [[-0.04, '-0.0'], [0, '+0.0'], [0.04, '+0.0'], [-0.05, '-0.1'], [2.25, '+2.3']]) assert.equal(signedDb(value), text, String(value));
  const lossy = adjust(NEUTRAL, { dxAntennaForBand: () => ({ source: 'Saved DX setup: Wire', gain_dbi: 1, loss_db: 1.04 }) });
  assert.deepEqual(lossy.notes, ['Saved DX setup: Wire: 1.0 dBi gain, 1.0 dB loss (-0.0 dB net)']);
});

test('evidence levels', () => {
  const cases = [['None', 0], ['Weak', 0.6], ['Moderate', 1.3], ['Strong', 2.2], ['strong', 0], ['hasOwnProperty', 0], [undefined, 0]];
  for (const [level, db] of cases) assert.equal(evidenceBonus(level), db, String(level));
});
