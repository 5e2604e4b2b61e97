// Band lists and per-band values as the operator types them, and antenna descriptions as files give them.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import {
  formatBandTakeoffMap, formatBandValueMap, normalizeBands, parseBandGain, parseBandLoss,
  parseBandTakeoff, parseBandValueMap,
} from '../src/antennas/bandValues.js';
import { normalizeAntennaType, normalizeGround, normalizePolarization } from '../src/antennas/antennaTypes.js';

test('bands from text', () => {
  const cases = [
    ['160m, 80 m; 40/20meters', ['160', '80', '40', '20']],
    ['2m, 70cm', []],
    ['10 160 20', ['160', '20', '10']], // band order, not typing order
    ['20, 20m, 20 meters, 20 Meter', ['20']],
    ['17M/12m', ['17', '12']],
    ['30meter;15Meters', ['30', '15']],
    ['6', ['6']],
    ['60m 30m', ['60', '30']],
    ['1.25m, 11m, 220', []],
    ['', []],
    [null, []],
    [['40', '20m'], ['40', '20']],
  ];
  for (const [text, bands] of cases) assert.deepEqual(normalizeBands(text), bands, JSON.stringify(text));
});

test('per-band values', () => {
  assert.deepEqual(parseBandGain('20:6.0; 15:7,10:8'), { 20: 6, 15: 7, 10: 8 });
  assert.deepEqual(parseBandGain('12:-30'), { 12: -30 });
  assert.deepEqual(parseBandGain(''), {});
  assert.deepEqual(parseBandGain(' ; , '), {});
  assert.deepEqual(parseBandGain('20:1, 20m: 2'), { 20: 2 }, 'a later entry for the same band wins');
  assert.deepEqual(parseBandGain('20m/40m:3'), { 20: 3 }, 'the first band named');
  assert.deepEqual(parseBandLoss('80 m:1.5;10:0'), { 80: 1.5, 10: 0 });

  const failures = [
    [() => parseBandGain('20=6'), 'gain must use band:value, for example 20:6.0.'],
    [() => parseBandGain('20:6, 15'), 'gain must use band:value, for example 20:6.0.'],
    [() => parseBandGain('12:-31'), 'Gain for 12 m must be from -30 to 30 dBi (got “-31”).'],
    [() => parseBandGain('20:abc'), 'Gain for 20 m must be from -30 to 30 dBi (got “abc”).'],
    [() => parseBandGain('20:'), 'Gain for 20 m must be from -30 to 30 dBi (got nothing).'],
    [() => parseBandGain('20:1e400'), 'Gain for 20 m must be from -30 to 30 dBi (got “1e400”).'],
    [() => parseBandGain('2m:5'), 'Unsupported band in gain: 2m'],
    [() => parseBandLoss('20:-0.1'), 'Feedline loss for 20 m must be from 0 to 30 dB (got “-0.1”).'],
    [() => parseBandLoss('20:50'), 'Feedline loss for 20 m must be from 0 to 30 dB (got “50”).'],
    [() => parseBandValueMap('40:-1', 'feedline_loss_db', 'band-specific loss'), 'Band-specific loss for 40 m must be from 0 to 30 dB (got “-1”).'],
  ];
  for (const [fn, message] of failures) assert.throws(fn, { message });
});

test('take-off ranges', () => {
  assert.deepEqual(parseBandTakeoff('20:60-30'), { 20: { min: 30, max: 60, preferred: 45 } });
  assert.deepEqual(parseBandTakeoff('20:10 to 95'), { 20: { min: 10, max: 90, preferred: 50 } });
  assert.deepEqual(parseBandTakeoff('40: 5 .. 15; 15:25 TO 55'), {
    40: { min: 5, max: 15, preferred: 10 },
    15: { min: 25, max: 55, preferred: 40 },
  });
  assert.deepEqual(parseBandTakeoff('20:-10-20.5'), { 20: { min: 0, max: 20.5, preferred: 10.25 } });
  assert.deepEqual(parseBandTakeoff(''), {});
  const failures = [
    ['20 25-55', 'Band takeoff range must use band:min-max, for example 20:25-55.'],
    ['2m:1-2', 'Unsupported band in takeoff range: 2m'],
    ['20:abc', 'Invalid takeoff range for 20 m: abc'],
    ['20:10-', 'Invalid takeoff range for 20 m: 10-'],
    ['20:25', 'Invalid takeoff range for 20 m: 25'],
  ];
  for (const [text, message] of failures) assert.throws(() => parseBandTakeoff(text), { message }, text);
});

test('maps written back as text read the same again', () => {
  const gains = { 10: 0.9, 20: 0.7, 15: 'x', 99: 1 };
  assert.equal(formatBandValueMap(gains), '20:0.7, 10:0.9');
  assert.deepEqual(parseBandGain(formatBandValueMap(gains)), { 20: 0.7, 10: 0.9 });
  assert.equal(formatBandValueMap(null), '');
  const takeoff = { 40: { min: 20, max: 40, preferred: 30 }, 20: [55, 25], 15: 'junk' };
  assert.equal(formatBandTakeoffMap(takeoff), '40:20-40, 20:25-55');
  assert.deepEqual(parseBandTakeoff(formatBandTakeoffMap(takeoff)), {
    40: { min: 20, max: 40, preferred: 30 },
    20: { min: 25, max: 55, preferred: 40 },
  });
});

test('antenna types, polarizations and grounds from free text', () => {
  const types = [
    [['Loop'], 'Loop'],
    [['End-Fed Half Wave'], 'End Fed HW'],
    [['EFHW'], 'Flat Top Dipole'], // the letters alone are not the words "end fed"
    [['end_fed', 'my-efhw.csv'], 'End Fed HW'],
    [['Endfed random wire'], 'End Fed RW'],
    [['', 'inverted-v 40m.json'], 'Inverted V'],
    [['InvertedV'], 'Inverted V'],
    [['', 'wire.csv', true], 'Inverted V'],
    [['dipole', 'wire.csv', true], 'Flat Top Dipole'], // the hint only decides for an empty type
    [['3 el Beam'], 'Yagi Antenna'],
    [['Off-Center Fed'], 'OCF Dipole'],
    [['OCF'], 'OCF Dipole'],
    [['5/8 wave vertical'], 'Vertical'],
    [['Delta'], 'Loop'],
    [['flattop'], 'Flat Top Dipole'],
    [['something else'], 'Flat Top Dipole'],
    [[null], 'Flat Top Dipole'],
  ];
  for (const [args, type] of types) assert.equal(normalizeAntennaType(...args), type, JSON.stringify(args));
  const polarizations = [
    [['Right-hand CIRCULAR', 'Yagi Antenna'], 'Circular'],
    [['complex', 'Vertical'], 'Mixed/unknown'],
    [['Vertical', 'Loop'], 'Vertical'],
    [['horizontal', 'Vertical'], 'Horizontal'],
    [['', 'Vertical'], 'Vertical'],
    [[undefined, 'Loop'], 'Horizontal'],
  ];
  for (const [args, pol] of polarizations) assert.equal(normalizePolarization(...args), pol, JSON.stringify(args));
  const grounds = [['Very Good', 'Excellent'], ['good radials', 'Good'], ['BAD', 'Poor'], ['average', 'Fair'], [null, 'Fair']];
  for (const [text, ground] of grounds) assert.equal(normalizeGround(text), ground, String(text));
});
