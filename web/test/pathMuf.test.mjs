// The path's MUF: the numerical maps, foE, the control points, the deciles, and the gate they put on
// the band ranking, checked against figures worked out by hand and against cases no operator doubts.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { computeAnalysis } from '../src/model/index.js';
import { exampleAntennas } from '../src/antennas/sampleAntennas.js';
import { greatCircle } from '../src/geo/greatCircle.js';
import { placeMaps } from '../src/model/ionoMaps.js';
import { foE } from '../src/model/eLayer.js';
import { decileFactors, supportProbability } from '../src/model/foF2Deciles.js';
import { controlPoints, f2Muf, mufGate, pathMufModel, pointAlong, sunspotFromFlux } from '../src/model/pathMuf.js';

const near = (actual, expected, msg, tolerance) => assert.ok(Math.abs(actual - expected) <= tolerance, `${msg}: ${actual} vs ${expected}`);
const at = (latitude, longitude) => ({ latitude, longitude });

test('foF2 and M(3000)F2 from the coefficient files, against sums worked by hand', () => {
  // [month, R12, modip°, lat°, lon° E, UT h, foF2 MHz, M(3000)F2]: Σ_k G_k (U_0k + Σ_j U_(2j−1)k sin jT +
  // U_(2j)k cos jT) with T = 15·UT − 180°, summed in double precision straight from COEFFmmW.txt
  // (R12 = 0 and 100 maps, linear in R12 between and beyond). The shipped maps are float32.
  const cases = [
    [1, 0, 55, 48.85, 2.35, 12, 5.6487, 3.6916],
    [1, 100, 55, 48.85, 2.35, 12, 9.3362, 3.2163],
    [12, 47, 52.8, 40, -105, 3.5, 3.1042, 3.2097],
    [6, 137, -11, -8.5, -54.4, 15, 12.1258, 2.5886],
    [9, 75, 70, 65, 25, 0, 2.9252, 2.7669],
  ];
  for (const [month, r12, modip, lat, lon, ut, fo, m3] of cases) {
    const maps = placeMaps(month, r12, modip, lat, lon);
    const label = `month ${month} R12 ${r12} at ${lat}, ${lon} ${ut} UT`;
    near(maps.foF2(ut), fo, `foF2 ${label}`, 1e-3);
    near(maps.m3000(ut), m3, `M(3000)F2 ${label}`, 1e-3);
  }
});

test('foE follows the P.1239 formula in each of its ranges', () => {
  // [flux, lat, solar declination, zenith angle, foE]: A·B·C·D by hand; day (cos^p χ), low latitude
  // (p 1.31, C 23 + 116 cos φ), near the terminator (χ − 6.27e-13 (χ − 50)^8), night decay
  // (0.072^p e^(25.2 − 0.28χ)) and the night floor 0.004 (1 + 0.021 Φ)².
  const cases = [
    [100, 40, 20, 30, 3.4031],
    [150, 10, -23, 0, 3.9656],
    [70, 60, -23, 80, 2.0731],
    [120, -35, 23, 95, 1.231],
    [100, 45, 0, 120, 0.4428],
  ];
  for (const [flux, lat, decl, zenith, expected] of cases) near(foE(flux, lat, decl, zenith), expected, `foE ${flux} sfu ${lat}° χ ${zenith}°`, 1e-4);
});

test('control points: the midpoint up to 4000 km, beyond it 2000 km in from each end', () => {
  assert.deepEqual(controlPoints(1500), { f2: [750], e: [750], f2Hop: 1500, eHop: 1500 });
  assert.deepEqual(controlPoints(3000), { f2: [1500], e: [1000, 2000], f2Hop: 3000, eHop: 2000 });
  assert.deepEqual(controlPoints(4000), { f2: [2000], e: [1000, 3000], f2Hop: 4000, eHop: 2000 });
  assert.deepEqual(controlPoints(4001), { f2: [2000, 2001], e: [], f2Hop: 4000, eHop: null });
  assert.deepEqual(controlPoints(9000), { f2: [2000, 7000], e: [], f2Hop: 4000, eHop: null });

  // Beyond 4000 km the lower control point governs: the MUF of Texas → Paris at each hour is the lower
  // of those of the two 4000 km paths centred on its control points (one leaving Texas, one Paris).
  const texas = at(30.5, -97);
  const paris = at(48.85, 2.35);
  const out = greatCircle(texas, paris);
  const back = greatCircle(paris, texas);
  const miles4000 = 4000 / 1.609344;
  const whole = pathMufModel(texas, out.bearing, out.distance, 100);
  const first = pathMufModel(texas, out.bearing, miles4000, 100);
  const second = pathMufModel(paris, back.bearing, miles4000, 100);
  const night = Date.UTC(2026, 11, 18, 4);
  for (let h = 0; h < 24; h++) {
    const ms = night + h * 3600000;
    // E modes reach 4000 km but not the whole path; by night they never lead, so compare F2 records.
    const parts = [first.at(ms), second.at(ms)].filter((m) => m.layer === 'F2');
    if (parts.length < 2) continue;
    near(whole.at(ms).muf50, Math.min(parts[0].muf50, parts[1].muf50), `${h} h after 04 UTC`, 1e-4);
  }
  near(pointAlong(texas, out.bearing, out.distance * 1.609344).lat, paris.latitude, 'the path ends at Paris', 1e-6);
});

test('F2 MUF: foF2 + fH/2 at vertical incidence, B·foF2 at 3000 km, dmax capped at 4000 km', () => {
  const fo = 8;
  near(f2Muf(0, fo, 3, 3, 1.2).muf, fo + 0.6, 'vertical incidence', 1e-9);
  // x = 8/3: B = 3 − 0.124 + 5 (0.0215 + 0.005 sin(7.854 · 3/8 − 1.9635)) = 2.9867.
  const B = 3 - 0.124 + 5 * (0.0215 + 0.005 * Math.sin((7.854 * 3) / 8 - 1.9635));
  const at3000 = f2Muf(3000, fo, 3, 3, 1.2);
  assert.equal(at3000.dmax, 4000);
  near(at3000.muf, B * fo + 0.6 * (1 - 3000 / 4000), 'at 3000 km', 1e-9);
  assert.ok(f2Muf(4000, fo, 3, 3, 1.2).muf > at3000.muf, 'longer hops lift the MUF up to dmax');
});

test('deciles and the probability that a band is supported', () => {
  const { lower, upper } = decileFactors(12, 47.5, 3, 47);
  // Winter, R12 50–100 does not apply (47 < 50): table a) rows 45° and 50° at 03 h, 0.78 and 0.78;
  // upper-decile table a) rows 45° (1.20) and 50° (1.21) halfway: 1.205.
  near(lower, 0.78, 'lower decile', 1e-9);
  near(upper, 1.205, 'upper decile', 1e-9);
  const cases = [
    [10 * lower, 0.9],
    [10, 0.5],
    [10 * upper, 0.1],
    [3, 1],
    [20, 0],
  ];
  for (const [f, p] of cases) near(supportProbability(f, 10, lower, upper), p, `${f} MHz against a 10 MHz median`, 1e-9);
  const muf = { muf50: 10, muf90: 10 * lower, muf10: 10 * upper, lower, upper };
  assert.deepEqual(mufGate(7.8, muf), { open: true, closed: false, factor: 1 });
  assert.deepEqual(mufGate(12.1, muf), { open: false, closed: true, factor: 0 });
  const between = mufGate(10, muf);
  assert.equal(between.open || between.closed, false);
  near(between.factor, 0.5, 'at the median', 1e-9);
});

test('sunspot number from F10.7, and damaged inputs give a finite MUF', () => {
  near(sunspotFromFlux(63.7), 0, 'quiet sun', 1e-9);
  for (const r of [10, 50, 100, 150]) near(sunspotFromFlux(63.7 + 0.728 * r + 0.00089 * r * r), r, `R12 ${r}`, 1e-9);
  assert.equal(sunspotFromFlux(20), 0);
  // Damaged fluxes, the poles, and the first and last instants a date can hold (and years the magnetic
  // models do not cover).
  const cases = [
    [NaN, Date.UTC(2024, 2, 20, 6)], [-50, Date.UTC(2024, 2, 20, 6)], [1e308, Date.UTC(2024, 2, 20, 6)],
    [Infinity, Date.UTC(2024, 2, 20, 6)], [150, 8.64e15], [150, -8.64e15], [150, Date.UTC(1961, 6, 1)],
  ];
  for (const [flux, ms] of cases) {
    const muf = pathMufModel(at(89.9, 179.9), 0, 12000, flux).at(ms);
    assert.ok(Number.isFinite(muf.muf50) && muf.muf50 > 0 && muf.muf10 >= muf.muf50 && muf.muf90 <= muf.muf50, `flux ${flux} at ${ms}`);
  }
});

// [what, origin, destination, UTC instant, F10.7, expectations on the band results]
const CASES = [
  ['Texas → Paris, December night, F10.7 100', at(30.5, -97), at(48.85, 2.35), Date.UTC(2026, 11, 18, 3, 4), 100,
    { first: ['40', '80'], noBetterThanPoor: ['20', '15', '10'], closed: ['20', '15', '10'] }],
  ['Texas → Paris, December afternoon, F10.7 180', at(30.5, -97), at(48.85, 2.35), Date.UTC(2026, 11, 18, 16), 180,
    { open: ['20', '15', '10'], f2Open: ['10'] }],
  ['Texas → Paris, December afternoon, F10.7 70', at(30.5, -97), at(48.85, 2.35), Date.UTC(2026, 11, 18, 16), 70,
    { open: ['20'], closed: ['15', '12', '10'] }],
  ['Texas → Paris, June night, F10.7 70', at(30.5, -97), at(48.85, 2.35), Date.UTC(2026, 5, 18, 6), 70,
    { closed: ['20', '17', '15', '10'] }],
  ['Singapore → Perth, southern-summer noon, F10.7 180', at(1.35, 103.8), at(-31.95, 115.86), Date.UTC(2026, 11, 18, 5), 180,
    { f2Open: ['10'] }],
  ['Texas → Bogotá, June noon, F10.7 180', at(30.5, -97), at(4.7, -74), Date.UTC(2026, 5, 18, 17), 180, { open: ['10'] }],
  ['240 miles north, January night, F10.7 70', at(40, -80), at(43.5, -80), Date.UTC(2026, 0, 15, 9), 70,
    { closed: ['40'], open: ['80'] }],
  ['240 miles north, January midday, F10.7 70', at(40, -80), at(43.5, -80), Date.UTC(2026, 0, 15, 18), 70, { open: ['40', '80'] }],
];

test('cases no operator doubts: night and day, winter and summer, low and high flux, short and long', () => {
  for (const [what, origin, destination, ms, f107, expect] of CASES) {
    const { results } = computeAnalysis(new Date(ms), 'SSB', { f107, kp: 2, ap: 7, source: 'Manual' }, 'Short path', {
      origin, destination, antennas: exampleAntennas(), settings: {},
    });
    const onBand = (band) => results.filter((r) => r.band === band);
    if (expect.first) assert.ok(expect.first.includes(results[0].band), `${what}: ${results[0].band} m ranks first`);
    for (const band of expect.noBetterThanPoor ?? []) {
      for (const r of onBand(band)) assert.ok(['Poor', 'Closed'].includes(r.quality), `${what}: ${band} m graded ${r.quality}`);
    }
    for (const band of expect.closed ?? []) {
      for (const r of onBand(band)) {
        assert.equal(r.band_open, false, `${what}: ${band} m closed`);
        assert.equal(r.quality, 'Closed');
        assert.ok(r.score <= 5);
        assert.ok(r.solar_note.includes(`above the path MUF (${r.muf_mhz.toFixed(1)} MHz)`), r.solar_note);
      }
    }
    for (const band of [...(expect.open ?? []), ...(expect.f2Open ?? [])]) {
      assert.ok(onBand(band).length > 0 && onBand(band).every((r) => r.band_open && r.quality !== 'Closed'), `${what}: ${band} m open`);
    }
    for (const band of expect.f2Open ?? []) {
      assert.ok(onBand(band).every((r) => r.mechanism === 'F2-layer skywave' && r.score > 25), `${what}: ${band} m open on F2`);
    }
  }
});
