// Station-side link terms: gain, pointing, measured pattern, take-off angle, feedline loss and mode.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import {
  estimatedGain, estimateYagiGain, orientationPenalty, patternAdjustment, pointingTerm, preferredElevation,
  elevationPenalty, antennaLoss, modeBonus, normalizeTakeoffEntry,
} from '../src/model/index.js';
import { BAND_FREQUENCIES } from '../src/core/bands.js';
import { TRIBAND } from './fixtures/model/antennas.mjs';

const near = (actual, expected, places = 2, msg = '') =>
  assert.ok(Math.abs(actual - expected) < 0.5 * 10 ** -places, `${msg} ${actual} vs ${expected}`);
// Height (ft) that puts an antenna at `hl` wavelengths on a band.
const heightFor = (hl, band) => (hl * 983.571) / BAND_FREQUENCIES[band];

test('triband beam on 20 m, on its boresight, needing 10°', () => {
  near(estimatedGain(TRIBAND, '20'), 6.5);
  assert.equal(pointingTerm(TRIBAND, 45), 0);
  near(preferredElevation(TRIBAND, '20'), 25.7);
  near(elevationPenalty(TRIBAND, '20', 10), -1.53);
  assert.equal(antennaLoss(TRIBAND, '20'), 0.7);
});

test('gain: per-band entry, then the override, then the type estimate', () => {
  const cases = [
    [{ antenna_type: 'Yagi Antenna', elements: 5, gain_override_by_band: { 20: 0 } }, 0, 'a per-band 0 dBi is used'],
    [{ antenna_type: 'Yagi Antenna', elements: 5, gain_override_by_band: { 20: '' }, gain_override_dbi: 4 }, 4, 'empty per-band text is skipped'],
    [{ antenna_type: 'Yagi Antenna', elements: 5, gain_override_by_band: { 20: 'lots' } }, 0, 'non-numeric per-band text counts 0'],
    [{ antenna_type: 'Yagi Antenna', elements: 5, gain_override_by_band: { 15: 9 }, gain_override_dbi: null }, 9.3, 'other band, null override'],
    [{ antenna_type: 'Yagi Antenna', elements: 0 }, 2.2],
    [{ antenna_type: 'Flat Top Dipole' }, 2.15],
    [{ antenna_type: 'Inverted V' }, 1.6],
    [{ antenna_type: 'OCF Dipole' }, 1.4],
    [{ antenna_type: 'End Fed HW' }, 1.1],
    [{ antenna_type: 'End Fed RW' }, 0],
    [{ antenna_type: 'Loop', loop_orientation: 'Vertical' }, 2.8],
    [{ antenna_type: 'Loop', loop_orientation: 'Horizontal' }, 2.2],
    [{ antenna_type: 'Vertical', vertical_type: '5/8-wave', ground_system: 'Good' }, 2.5],
    [{ antenna_type: 'Vertical', vertical_type: 'Loaded/mobile', ground_system: 'Poor' }, -4.5],
    [{ antenna_type: 'Vertical', vertical_type: 'toString', ground_system: 'Swamp' }, -0.5, 'unknown vertical and ground'],
    [{ antenna_type: 'constructor' }, 0, 'unknown type'],
    [{}, 0, 'no fields at all'],
  ];
  for (const [antenna, gain, why = antenna.antenna_type] of cases) near(estimatedGain(antenna, '20'), gain, 6, why);
});

test('Yagi gain by element count', () => {
  // Every entry of the 2–10 element table, then the rule above it and the readings of odd counts.
  const table = [[2, 4.2], [3, 6.5], [4, 8], [5, 9.3], [6, 10.2], [7, 11], [8, 11.7], [9, 12.3], [10, 12.8]];
  const cases = [...table, [0, 2.2], [1, 2.2], [2.6, 6.5], [11, 13.12], [23, 16.96], [24, 17], [60, 17], ['x', 2.2], [-4, 2.2]];
  for (const [n, gain] of cases) near(estimateYagiGain(n), gain, 6, String(n));
});

test('pointing term by antenna type and bearing', () => {
  const yagi3 = { antenna_type: 'Yagi Antenna', elements: 3, orientation_deg: 0 };
  const yagi0 = { antenna_type: 'Yagi Antenna', elements: 0, orientation_deg: 0 };
  const dipole = { antenna_type: 'Flat Top Dipole', orientation_deg: 90 };
  const cases = [
    [yagi3, 90, -18.19, 'edge of the front half'],
    [yagi3, 180, -12.5, 'behind: flat front-to-back'],
    [yagi3, 270, -18.19, 'other side'],
    [yagi0, 90, -15.42, 'no elements counts as 2'],
    [yagi0, 91, -11],
    [{ antenna_type: 'Yagi Antenna', elements: 20, orientation_deg: 0 }, 90, -30, 'floor'],
    [{ antenna_type: 'Yagi Antenna', elements: 20, orientation_deg: 0 }, 135, -25],
    [dipole, 270, 0, 'the opposite broadside'],
    [dipole, 0, -12, 'along the wire'],
    [{ antenna_type: 'OCF Dipole', orientation_deg: 0 }, 202.5, -0.75],
    [{ antenna_type: 'End Fed RW', orientation_deg: 0 }, 0, -2],
    [{ antenna_type: 'Loop', loop_orientation: 'Vertical', orientation_deg: 0 }, 90, -9.72],
    [{ antenna_type: 'Loop', loop_orientation: 'Horizontal', orientation_deg: 0 }, 90, 0],
    [{ antenna_type: 'Vertical', orientation_deg: 'north' }, 123, 0],
  ];
  for (const [antenna, bearing, p0, why = ''] of cases) near(orientationPenalty(antenna, bearing), p0, 2, `${antenna.antenna_type} ${bearing} ${why}`);
  assert.ok(Object.is(orientationPenalty(dipole, 90), 0), 'no penalty is +0, not -0');
});

test('measured pattern: nearest point against the peak, and the worse of pattern and type', () => {
  assert.equal(patternAdjustment([[0, -3]], 200), 0);
  assert.equal(patternAdjustment([[0, 0], [180, -20]], 100), -20);
  assert.equal(patternAdjustment([[0, 0], [180, -20]], 90), 0, 'equal distance: the earlier point');
  assert.equal(patternAdjustment([[350, -6], [10, 0]], 0), -6, 'distance wraps at north');
  assert.equal(patternAdjustment([], 10), 0);
  assert.equal(patternAdjustment('0,-3', 10), 0);
  assert.equal(patternAdjustment([null, 7, [90, 'junk'], [270, -10]], 80), 0, 'non-pairs ignored, junk gain reads 0');

  const beam = { antenna_type: 'Yagi Antenna', elements: 3, orientation_deg: 0 };
  near(pointingTerm({ ...beam, pattern_data: [[0, 0], [90, -3]] }, 90), -18.19, 2, 'kinder pattern does not lift P0');
  near(pointingTerm({ ...beam, pattern_data: [[0, 0], [30, -9]] }, 30), -9);
  near(pointingTerm({ ...beam, pattern_data: [] }, 30), orientationPenalty(beam, 30), 9);
});

test('preferred take-off angle by type and height in wavelengths', () => {
  const horizontal = (hl, band = '20') => ({ antenna_type: 'Flat Top Dipole', height_agl_ft: heightFor(hl, band) });
  const cases = [
    [{ antenna_type: 'Vertical', vertical_type: 'Loaded/mobile', height_agl_ft: 8 }, '20', 14],
    [{ antenna_type: 'Vertical', vertical_type: '1/2-wave', height_agl_ft: 300 }, '6', 10],
    [{ antenna_type: 'Loop', loop_orientation: 'Vertical', height_agl_ft: 300 }, '20', 14],
    [{ antenna_type: 'Flat Top Dipole', height_agl_ft: 60 }, '160', 82, '60 ft on 160 m'],
    [horizontal(0.2), '20', 65],
    [horizontal(0.25), '20', 60],
    [horizontal(0.5), '20', 30],
    [horizontal(1), '20', 14.48],
    [horizontal(2.1), '20', 7],
    [{ antenna_type: 'Inverted V', height_agl_ft: 'tall' }, '40', 65, 'unreadable height is 20 ft (0.145 λ)'],
  ];
  for (const [antenna, band, angle, why = ''] of cases) near(preferredElevation(antenna, band), angle, 2, `${antenna.antenna_type} ${why}`);
});

test('take-off term against a per-band range or the preferred angle', () => {
  const ranged = (entry) => ({ antenna_type: 'Yagi Antenna', takeoff_angle_by_band: { 20: entry } });
  const cases = [
    [ranged({ min: 20, max: 20 }), 30, -4.69, 'range of one angle: width 8'],
    [ranged([10, 30]), 25, 0, 'inside the range'],
    [ranged([30, 10]), 5, -0.75, 'reversed list: width 10'],
    [ranged(15), 95, -16, 'single angle, floor'],
    [ranged('12'), 12, 0, 'numeric text'],
    [ranged({ preferred: 40 }), 40, 0],
    [ranged({ min: 'low' }), 25.7, 0, 'unreadable range falls back to the height estimate'],
    [{ antenna_type: 'Flat Top Dipole', height_agl_ft: heightFor(0.5, '20') }, 58, -3, 'width 28 for non-Yagi'],
    [{ antenna_type: 'Yagi Antenna', height_agl_ft: heightFor(0.5, '20') }, 52, -3, 'width 22 for a Yagi'],
  ];
  const base = { height_agl_ft: 40 };
  for (const [antenna, r, h, why] of cases) near(elevationPenalty({ ...base, ...antenna }, '20', r), h, 2, why);
});

test('take-off entries in every stored form', () => {
  const cases = [
    [undefined, null],
    [null, null],
    [[60, 30], { min: 30, max: 60, preferred: 45 }],
    [[10, 95], { min: 10, max: 90, preferred: 50 }],
    [[5], null],
    [['a', 5], null],
    [25, { min: 25, max: 25, preferred: 25 }],
    [-4, { min: 0, max: 0, preferred: 0 }],
    ['', null],
    [{ minimum: 8, high: 22 }, { min: 8, max: 22, preferred: 15 }],
    [{ low: 30, maximum: 10, preferred: 12 }, { min: 10, max: 30, preferred: 12 }],
    [{ preferred: 18 }, { min: 18, max: 18, preferred: 18 }],
    [{ min: 5 }, null],
    [true, null],
  ];
  for (const [value, range] of cases) assert.deepEqual(normalizeTakeoffEntry(value), range, JSON.stringify(value));
});

test('feedline loss and mode bonus', () => {
  const antenna = { feedline_loss_db: 1.2, feedline_loss_by_band: { 20: 0.5, 40: -3, 15: 'n/a' } };
  assert.equal(antennaLoss(antenna, '20'), 0.5);
  assert.equal(antennaLoss(antenna, '40'), 0, 'negative per-band loss');
  assert.equal(antennaLoss(antenna, '15'), 1.2, 'unreadable entry falls back');
  assert.equal(antennaLoss(antenna, '10'), 1.2);
  assert.equal(antennaLoss({ feedline_loss_db: -2 }, '10'), 0);
  assert.equal(antennaLoss({}, '10'), 0);
  const modes = [['Digital weak-signal', 10], ['CW', 5], ['SSB', 0], ['AM', -5], ['FM', -9], ['RTTY', 0], [undefined, 0]];
  for (const [mode, bonus] of modes) assert.equal(modeBonus(mode), bonus, String(mode));
});
