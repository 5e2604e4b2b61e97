// The whole analysis: band results for each path, their order, the best per band and the season outlook.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { evaluatePath, computeAnalysis, buildSeasonal, resultSort, bestByBand } from '../src/model/index.js';
import { TRIBAND, INVERTED_V, PATTERN_BEAM, RIDGE_PROFILE } from './fixtures/model/antennas.mjs';

const at = (latitude, longitude) => ({ latitude, longitude });
const utc = (y, mo, d, h) => new Date(Date.UTC(y, mo - 1, d, h));
const round2 = (x) => Math.round(x * 100) / 100;
const MANUAL = { f107: 150, kp: 2, ap: 7, source: 'Manual advanced-options input', forecast: false };
// Origin at the centre of EM10, destination at the centre of JN58. The hand-worked figures below are
// those of the model without the ionosphere (mufGate false); the gate on top is checked separately.
const WORKED = { origin: at(30.5, -97), destination: at(48.5, 11), antennas: [TRIBAND], settings: {}, mufGate: false };
const WORKED_INSTANT = utc(2025, 6, 21, 15);

/** The fields of a band result that hold numbers, rounded to 2 decimals, plus the texts given. */
function summary(result, texts = ['band', 'path_type', 'mechanism', 'quality']) {
  const out = {};
  for (const key of texts) out[key] = result[key];
  for (const key of ['score', 'distance_miles', 'azimuth_deg', 'required_elevation_deg', 'estimated_hops', 'estimated_gain_dbi', 'pattern_penalty_db', 'height_penalty_db', 'power_at_antenna_w', 'eirp_dbw', 'advanced_adjustment_db']) {
    out[key] = round2(result[key]);
  }
  return out;
}

test('worked example: triband beam from EM10 to JN58 on a June afternoon', () => {
  const results = evaluatePath('Short path', WORKED_INSTANT, 'SSB', MANUAL, WORKED);
  assert.deepEqual(results.map((r) => [r.band, round2(r.score), r.quality]), [
    ['20', 71.65, 'Very Good'],
    ['15', 58.66, 'Good'],
    ['10', 49.58, 'Fair'],
  ]);
  const twenty = results[0];
  assert.deepEqual(summary(twenty), {
    band: '20', path_type: 'Short path', mechanism: 'F2-layer skywave', quality: 'Very Good',
    score: 71.65, distance_miles: 5406.34, azimuth_deg: 40.07, required_elevation_deg: 4.86, estimated_hops: 3,
    estimated_gain_dbi: 6.5, pattern_penalty_db: -0.05, height_penalty_db: -2.69, power_at_antenna_w: 85.11,
    eirp_dbw: 23.05, advanced_adjustment_db: -7.1,
  });
  assert.equal(twenty.antenna, 'Triband 3-element Yagi');
  assert.equal(twenty.display_bearing_deg, twenty.azimuth_deg);
  assert.equal(twenty.bearing_reference, 'True');
  assert.equal(
    twenty.best_window,
    '2025-06-21 09:00–13:00 UTC; approx. 03:00–07:00 origin solar time and 10:00–14:00 DX solar time; peak F2-layer skywave near 11:00 UTC (entered/manual inputs, 24-hour planning scan)',
  );
  assert.equal(twenty.seasonal_note, 'Summer: Usually dependable when the path is near or below the usable MUF.');
  assert.equal(
    twenty.solar_note,
    'F10.7 150 sfu, Kp 2.0, Ap 7; Manual advanced-options input. Uses F10.7=150 sfu as a solar-cycle/ionization proxy; this is not a full VOACAP MUF calculation.',
  );
  assert.equal(
    twenty.assumptions,
    'Relative planning score; not a guaranteed signal report. Path selection: Short path. conservative scenario -4.0 dB; 70% reliability target -1.6 dB; local noise -3.0 dB; receiver sensitivity +1.5 dB',
  );
});

// A 276-mile north-south path on 80° W, a January night (every sun below −60°, no gray line), F10.7 120,
// Kp 3, Ap 12 (geomagnetic penalty 4.6 × 0.65 = 2.99), mode CW (+5), and a ridge one mile out.
const NIGHT = {
  instant: utc(2024, 1, 10, 4),
  solar: { f107: 120, kp: 3, ap: 12, source: 'NOAA SWPC observed data', forecast: false },
  inputs: { origin: at(40, -80), destination: at(44, -80), antennas: [INVERTED_V, PATTERN_BEAM], settings: {}, terrainProfile: RIDGE_PROFILE, mufGate: false },
};

test('hand-worked short and long path with a measured pattern and a terrain profile', () => {
  const { results } = computeAnalysis(NIGHT.instant, 'CW', NIGHT.solar, 'Compare both', NIGHT.inputs);
  const cols = ['band', 'path_type', 'mechanism'];
  assert.deepEqual(results.map((r) => summary(r, cols)), [
    // NVIS by night: 48 × 0.99676 × 1.10 (winter) − 2.99 = 49.64 at 46.79°, 1 hop. Inverted V broadside
    // north: G 1.6, P 0, preferred 60° (0.254 λ) so H −0.67; ridge at 5.71° stays below the path.
    // link 1.6 − 0.67 − 0.8 + 5 − 7.1 = −1.97; 49.64 − 2.66 = 46.98.
    { band: '40', path_type: 'Short path', mechanism: 'NVIS / regional skywave', score: 46.98, distance_miles: 276.37, azimuth_deg: 0,
      required_elevation_deg: 46.79, estimated_hops: 1, estimated_gain_dbi: 1.6, pattern_penalty_db: 0, height_penalty_db: -0.67,
      power_at_antenna_w: 83.18, eirp_dbw: 20.13, advanced_adjustment_db: -7.1 },
    // F2 over 24624.63 miles at night: 63 × 0.83 × 0.45 × 1.02 − 2.99 = 21.01, 10 hops, angle floored at 1°.
    // Beam on 180°: P0 0 but the pattern gives −2 − 0; H −1.55; ridge 5.76° above 1°: −0.7 × 4.76 = −3.34.
    // link 6.5 − 2 − 1.55 + 6.99 − 1 + 5 − 10.44 = 3.51; 21.01 + 4.73 = 25.74.
    { band: '20', path_type: 'Long path', mechanism: 'F2-layer skywave', score: 25.74, distance_miles: 24624.63, azimuth_deg: 180,
      required_elevation_deg: 1, estimated_hops: 10, estimated_gain_dbi: 6.5, pattern_penalty_db: -2, height_penalty_db: -1.55,
      power_at_antenna_w: 397.16, eirp_dbw: 28.94, advanced_adjustment_db: -10.44 },
    // F2 at night: 65.1 × 0.95 × 0.45 × 1.10 − 2.99 = 27.62; H −13.32 for 1° against 60°; blockage −3.30.
    { band: '40', path_type: 'Long path', mechanism: 'F2-layer skywave', score: 3.43, distance_miles: 24624.63, azimuth_deg: 180,
      required_elevation_deg: 1, estimated_hops: 10, estimated_gain_dbi: 1.6, pattern_penalty_db: 0, height_penalty_db: -13.32,
      power_at_antenna_w: 83.18, eirp_dbw: 7.48, advanced_adjustment_db: -10.4 },
    // Nothing reaches 276 miles on 20 m: 10 × 1.02 − 2.99 = 7.21; the beam's back (pattern −20) ends at 0.
    { band: '20', path_type: 'Short path', mechanism: 'No favored modeled mechanism', score: 0, distance_miles: 276.37, azimuth_deg: 0,
      required_elevation_deg: 51.81, estimated_hops: 1, estimated_gain_dbi: 6.5, pattern_penalty_db: -20, height_penalty_db: -7.59,
      power_at_antenna_w: 397.16, eirp_dbw: 4.9, advanced_adjustment_db: -7.1 },
  ]);
  assert.equal(results[0].assumptions.split('. ').pop(),
    'conservative scenario -4.0 dB; 70% reliability target -1.6 dB; local noise -3.0 dB; profile-derived horizon 5.7°; receiver sensitivity +1.5 dB');
  assert.match(results[1].assumptions, /profile-derived horizon 5\.8°; horizon blockage -3\.3 dB; receiver sensitivity/);
  // 40 m by day is NVIS at 78 × 0.99676 × 1.10 − 2.99 = 82.53, with 90.53 at the two gray-line hours
  // (13 and 22 UTC): starts 13 and 19 tie and 13 wins.
  assert.equal(results[0].best_window,
    '2024-01-10 13:00–17:00 UTC; approx. 08:00–12:00 origin solar time and 08:00–12:00 DX solar time; peak NVIS / regional skywave near 13:00 UTC (latest NOAA observed inputs, 24-hour planning scan)');
});

test('season outlook: mid-season instants, hemisphere of the midpoint, short before long per band', () => {
  const seasonal = buildSeasonal(2024, 'CW', NIGHT.solar, 'Compare both', NIGHT.inputs);
  assert.deepEqual(Object.keys(seasonal), ['Winter', 'Spring', 'Summer', 'Autumn']);
  const keys = (season) => seasonal[season].map((r) => `${r.band} ${r.path_type}`);
  assert.deepEqual(keys('Winter'), ['40 Short path', '40 Long path', '20 Short path', '20 Long path']);
  // 18:00 UTC is early afternoon on 80° W: 40 m NVIS by day, 78 × 0.99676 × factor − 2.99, link −1.97.
  const nvis = (season) => round2(seasonal[season][0].score);
  assert.deepEqual(['Winter', 'Spring', 'Summer', 'Autumn'].map(nvis), [79.87, 72.1, 67.44, 72.1]);
  assert.match(seasonal.Summer[0].best_window, /^2024-07-15 /);
  for (const season of Object.keys(seasonal)) assert.ok(seasonal[season][0].seasonal_note.startsWith(`${season}: `));

  const south = { ...NIGHT.inputs, origin: at(-40, 150), destination: at(-44, 150) };
  const flipped = buildSeasonal(2024, 'CW', NIGHT.solar, 'Short path', south);
  assert.ok(flipped.Winter[0].seasonal_note.startsWith('Summer: '), 'the January card of a southern path is its summer');
  assert.deepEqual(flipped.Winter.map((r) => r.path_type), ['Short path', 'Short path']);
  assert.deepEqual(buildSeasonal(2024, 'CW', NIGHT.solar, 'Long path', NIGHT.inputs).Autumn.map((r) => r.path_type), ['Long path', 'Long path']);
  assert.deepEqual(buildSeasonal(2024, 'CW', NIGHT.solar, 'Sideways', NIGHT.inputs).Autumn.map((r) => r.path_type), ['Short path', 'Short path']);
  assert.throws(() => buildSeasonal('next year', 'CW', NIGHT.solar, 'Short path', NIGHT.inputs), /not a valid date/);
});

test('result order: score, band, antenna name; stable for equal results', () => {
  const r = (band, antenna, score, path_type = 'Short path') => ({ band, antenna, score, path_type });
  const list = [
    r('6', 'Zulu', 40), r('20', 'beam', 55), r('20', 'Alpha', 55), r('160', 'Zulu', 55), r('20', 'Alpha', 55, 'Long path'),
    r('10', 'Ärm', 12), r('10', 'Arm', 12), r('40', 'x', 70.0000001),
  ];
  const sorted = [...list].sort(resultSort).map((x) => `${x.band} ${x.antenna} ${x.path_type}`);
  assert.deepEqual(sorted, [
    '40 x Short path', '160 Zulu Short path', '20 Alpha Short path', '20 Alpha Long path', '20 beam Short path',
    '6 Zulu Short path', '10 Arm Short path', '10 Ärm Short path',
  ]);
  const best = bestByBand([r('20', 'A', 50), r('40', 'B', 30), r('20', 'C', 60), r('20', 'D', 60), r('40', 'E', 30, 'Long path')]);
  assert.deepEqual(best.map((x) => `${x.band} ${x.antenna}`), ['40 B', '20 C']);
  assert.deepEqual(bestByBand([]), []);
});

test('path selection, bearings, band coverage and the power floor', () => {
  const both = computeAnalysis(WORKED_INSTANT, 'SSB', MANUAL, 'Compare both', WORKED).results;
  assert.equal(both.length, 6);
  assert.deepEqual(both.map((r) => round2(r.score)), [...both].sort((a, b) => b.score - a.score).map((r) => round2(r.score)));
  const long = both.find((r) => r.path_type === 'Long path');
  assert.equal(round2(long.distance_miles), round2(24901 - 5406.341341677321));
  assert.equal(round2(long.azimuth_deg), 220.07);
  assert.match(long.assumptions, /Path selection: Long path\. /);
  assert.equal(computeAnalysis(WORKED_INSTANT, 'SSB', MANUAL, 'Long path', WORKED).results.length, 3);

  const magnetic = evaluatePath('Long path', WORKED_INSTANT, 'SSB', MANUAL, { ...WORKED, settings: { bearing_reference: 'Magnetic', magnetic_declination_deg: 230.5 } });
  assert.equal(round2(magnetic[0].display_bearing_deg), 349.57);
  assert.equal(magnetic[0].bearing_reference, 'Magnetic');
  assert.equal(round2(magnetic[0].azimuth_deg), 220.07, 'pointing still uses the true bearing');

  const score = (power) => evaluatePath('Short path', WORKED_INSTANT, 'SSB', MANUAL, { ...WORKED, antennas: [{ ...TRIBAND, power_w: power }] })[0];
  assert.equal(score(0.1).score, score(0.01).score, 'power term floors at -30 dB');
  assert.equal(score(0).power_at_antenna_w, 0.001);
  assert.equal(round2(score(1000).score), round2(score(100).score + 13.5));
  assert.deepEqual(evaluatePath('Short path', WORKED_INSTANT, 'SSB', MANUAL, { ...WORKED, antennas: [{ ...TRIBAND, bands: ['17'] }] }).map((r) => r.band), ['17']);
  assert.deepEqual(evaluatePath('Short path', WORKED_INSTANT, 'SSB', MANUAL, { ...WORKED, antennas: [] }), []);
  const fm = evaluatePath('Short path', WORKED_INSTANT, 'FM', MANUAL, WORKED)[0].score;
  assert.equal(round2(fm), round2(71.64809 - 9 * 1.35));
});
