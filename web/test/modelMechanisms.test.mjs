// The path layer: mechanism candidates, the seasonal table, path weighting and the hourly window scan.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import {
  propagationOpportunity, mechanismCandidates, seasonalMultiplier, pathScore, pathWeighting, skyAt,
  daySkies, hourlySamples, bestModeledWindow, solarSourceLabel,
} from '../src/model/index.js';

const near = (actual, expected, msg = '', places = 2) =>
  assert.ok(Math.abs(actual - expected) < 0.5 * 10 ** -places, `${msg} ${actual} vs ${expected}`);
const at = (latitude, longitude) => ({ latitude, longitude });
const utc = (y, mo, d, h, mi = 0) => new Date(Date.UTC(y, mo - 1, d, h, mi));
const QUIET = { f107: 150, kp: 2, ap: 7 };
// A mid-latitude European path; at 12:00 UTC its midpoint sun is high (54° in April, 68° in June) and
// neither end is near the terminator.
const WEST = at(45, 0);
const EAST = at(45, 10);

test('winning mechanism, score, take-off angle and hops', () => {
  const cases = [
    // band, miles, instant, solar, mechanism, score, elevation, hops
    ['40', 5, utc(2024, 4, 15, 12), QUIET, 'Ground wave', 68.39, 13.94, 1], // 72·e^−(5/45)^1.35, spring ×1
    ['6', 700, utc(2024, 6, 15, 12), QUIET, 'Sporadic E', 88.67, 8.42, 1], // 80 × 0.8867 × 1.25
    ['6', 300, utc(2024, 6, 15, 12), QUIET, 'Tropo / troposcatter', 36.1, 1, 1], // (30 + 12 − 300/35) × 1.08
    ['6', 300, utc(2024, 1, 15, 12), QUIET, 'Tropo / troposcatter', 22.96, 1, 1], // (30 + 2 − 300/35) × 0.98
    ['20', 100, utc(2024, 4, 15, 12), QUIET, 'No favored modeled mechanism', 11, 74.29, 1], // 10 × 1.10
    ['20', 3000, utc(2024, 4, 15, 12), QUIET, 'F2-layer skywave', 83.16, 8.18, 2], // 75.6 × 1.10
    ['20', 3000, utc(2024, 4, 15, 12), { f107: 150, kp: 5, ap: 48 }, 'F2-layer skywave', 72.16, 8.18, 2], // − 0.65 × 16.92
    ['10', 3000, utc(2024, 4, 15, 12), QUIET, 'F2-layer skywave', 64.64, 8.18, 2], // 56.7 × 1.14
    ['10', 3000, utc(2024, 4, 15, 12), { f107: 150, kp: 5, ap: 48 }, 'F2-layer skywave', 47.72, 8.18, 2], // − 16.92
    ['10', 10000, utc(2024, 4, 15, 12), QUIET, 'F2-layer skywave', 44.44, 1, 4], // 56.7 × 0.6875 × 1.14
    ['80', 250, utc(2024, 4, 15, 12), QUIET, 'NVIS / regional skywave', 47.84, 49.73, 1], // 46 × 1.04 by day
    ['80', 250, utc(2024, 4, 15, 0), QUIET, 'NVIS / regional skywave', 85.28, 49.73, 1], // 82 × 1.04 by night
    ['6', 700, utc(2024, 6, 15, 12), { f107: 'n/a' }, 'Sporadic E', 88.67, 8.42, 1], // missing indices: defaults
    ['6', 9000, utc(2024, 6, 15, 12), { f107: 300, kp: 0, ap: 0 }, 'F2-layer skywave', 60.775, 1, 4], // 88 × 0.8125 × 0.85, no penalty; angle floored at 1°
  ];
  for (const [band, miles, instant, solar, mechanism, score, elevation, hops] of cases) {
    const label = `${band} m ${miles} mi ${instant.toISOString()} ${JSON.stringify(solar)}`;
    const c = propagationOpportunity(band, miles, instant, WEST, EAST, solar);
    assert.equal(c.mechanism, mechanism, label);
    near(c.score, score, label);
    near(c.elevation, elevation, label);
    assert.equal(c.hops, hops, label);
  }
});

test('6 m at 700 miles in June: all three candidates, in order tried', () => {
  const sky = skyAt(utc(2024, 6, 15, 12).getTime(), WEST, EAST);
  const all = mechanismCandidates('6', 700, sky, QUIET);
  assert.deepEqual(all.map((c) => c.mechanism), ['F2-layer skywave', 'Sporadic E', 'Meteor scatter']);
  [31.5 * 0.85, 88.67, 46.49].forEach((score, i) => near(all[i].score, score, all[i].mechanism));
  const es = mechanismCandidates('6', 700, sky, QUIET)[1];
  assert.equal(es.seasonal_note, 'Summer: Primary Sporadic-E season; strongest regional-to-medium-distance opportunity.');
  assert.equal(es.explanation, 'Seasonal opportunity; use current beacon, cluster, and on-air evidence where available.');
  assert.deepEqual(mechanismCandidates('2', 700, sky, QUIET), [], 'unknown band');
  assert.equal(propagationOpportunity('70cm', 700, utc(2024, 6, 15, 12), WEST, EAST, QUIET), null);
});

test('Sporadic-E months follow the calendar; seasons follow the midpoint hemisphere', () => {
  // Southern path in June: Es base still +18, but the season there is winter (factor 1.08).
  const south = [at(-35, 140), at(-35, 150)];
  const june = mechanismCandidates('6', 1050, skyAt(utc(2024, 6, 15, 3).getTime(), ...south), QUIET);
  near(june.find((c) => c.mechanism === 'Sporadic E').score, 80 * 1.08, 'June south');
  assert.match(june[0].seasonal_note, /^Winter: /);
  const dec = mechanismCandidates('6', 1050, skyAt(utc(2024, 12, 15, 3).getTime(), WEST, EAST), QUIET);
  near(dec.find((c) => c.mechanism === 'Sporadic E').score, 68 * 1.08, 'December north');
  const march = mechanismCandidates('10', 1050, skyAt(utc(2024, 3, 15, 12).getTime(), WEST, EAST), QUIET);
  near(march.find((c) => c.mechanism === 'Sporadic E').score, 37 * 0.82, 'March');
});

test('gray line: an endpoint 5° below the horizon lifts the low bands only', () => {
  // Equator at the March equinox: 05:45 UTC is just before sunrise at 0° E (sun −5.7°), 05:30 is not.
  const [origin, dx] = [at(0, 0), at(0, 90)];
  const gray = propagationOpportunity('40', 5000, utc(2024, 3, 20, 5, 45), origin, dx, QUIET);
  const dark = propagationOpportunity('40', 5000, utc(2024, 3, 20, 5, 30), origin, dx, QUIET);
  near(gray.score, 77.7 * 0.82 + 8, '40 m gray'); // the midpoint is daylit either way
  near(dark.score, 77.7 * 0.82, '40 m');
  assert.ok(gray.explanation.endsWith(' Gray-line enhancement is possible.'));
  const high = propagationOpportunity('15', 5000, utc(2024, 3, 20, 5, 45), origin, dx, QUIET);
  near(high.score, 67.2 * 1.14, '15 m gains nothing');
  assert.ok(!high.explanation.includes('Gray-line'));
});

test('seasonal table', () => {
  const cases = [
    ['160', 'Winter', 'F2-layer skywave', 1.18, 'Long winter nights and lower atmospheric noise favor low-band paths.'],
    ['80', 'Autumn', 'Ground wave', 1.04, 'Shoulder seasons are generally good, especially after dark.'],
    ['40', 'Summer', 'NVIS / regional skywave', 0.94, 'Daytime regional paths remain useful; nighttime absorption/noise may rise.'],
    ['60', 'Spring', 'F2-layer skywave', 1, 'Broadly usable year-round; daily ionospheric conditions dominate.'],
    ['30', 'Autumn', 'F2-layer skywave', 1.1, 'Equinoctial ionization and balanced day/night paths often favor this band.'],
    ['12', 'Summer', 'No favored modeled mechanism', 0.92, 'Summer F2 may be less consistent; 10 m can gain Sporadic-E openings.'],
    ['6', 'Summer', 'F2-layer skywave', 0.85, '6 m is event-driven; F2, Sporadic-E, meteor scatter, and tropo require separate treatment.'],
    ['20', 'Winter', 'Sporadic E', 1.08, 'Secondary mid-winter Sporadic-E season; openings are less frequent.'],
    ['6', 'Autumn', 'Sporadic E', 0.82, 'Sporadic-E is possible but less favored than the main seasonal peaks.'],
    ['6', 'Summer', 'Meteor scatter', 1.08, 'Warm-season inversions can help tropo; current tropospheric conditions are not automatically modeled.'],
    ['6', 'Winter', 'Tropo / troposcatter', 0.98, 'Mostly weather/event dependent rather than solar-cycle dependent.'],
  ];
  for (const [band, season, mechanism, factor, note] of cases) {
    assert.deepEqual(seasonalMultiplier(band, season, mechanism), { factor, note }, `${band} ${season} ${mechanism}`);
  }
});

test('seasonal weighting stretches around 50; day/night emphasis moves the result', () => {
  const cases = [
    [{ seasonal_weight: 'Reduced' }, 90, 30, 76],
    [{ seasonal_weight: 'Reduced' }, 10, 30, 24],
    [{ seasonal_weight: 'Strong' }, 90, 30, 100],
    [{ seasonal_weight: 'Strong' }, 30, 30, 25],
    [{ seasonal_weight: 'Heavy' }, 62, 30, 62],
    [{ day_night_emphasis: 'Day' }, 50, 0, 52],
    [{ day_night_emphasis: 'Day' }, 50, -0.1, 46],
    [{ day_night_emphasis: 'Night' }, 50, -0.1, 52],
    [{ day_night_emphasis: 'Night' }, 2, 10, 0],
    [{ day_night_emphasis: 'Gray line' }, 98, -10, 100],
    [{ day_night_emphasis: 'Gray line' }, 50, 10.5, 47],
    [{ day_night_emphasis: 'Automatic' }, 50, 10.5, 50],
  ];
  for (const [settings, score, sun, expected] of cases) near(pathScore(score, sun, pathWeighting(settings)), expected, JSON.stringify(settings), 9);
});

test('hourly scan and best window of the worked 20 m path', () => {
  const origin = at(30.5, -97);
  const dx = at(48.5, 11);
  const day = daySkies(utc(2025, 6, 21, 15).getTime(), origin, dx);
  const samples = hourlySamples('20', 5406.34, day, QUIET, pathWeighting({}));
  const expected = [77.11, 72, 72, 72, 72, 64, 64, 77.11, 77.11, 77.11, 77.11, 85.11, 85.11, 77.11, 77.11, 77.11, 77.11, 77.11, 77.11, 85.11, 85.11, 77.11, 77.11, 77.11];
  samples.forEach((sample, hour) => near(sample.score, expected[hour], `${hour}:00`));
  assert.ok(samples.every((sample) => sample.mechanism === 'F2-layer skywave'));
  // Without the ionosphere, starts 9, 10 and 18 share the best mean, 81.11, and the earliest would be
  // reported. The path's MUF leaves 20 m below its 90 % value only at 21 and 22 UTC (a June evening)
  // and scales every other hour by the probability (0.84–0.90 in the evening), so the evening wins.
  const text = bestModeledWindow('20', 5406.34, utc(2025, 6, 21, 15), origin, dx, { ...QUIET, source: 'Manual advanced-options input' }, {});
  assert.equal(
    text,
    '2025-06-21 19:00–23:00 UTC; approx. 13:00–17:00 origin solar time and 20:00–00:00 DX solar time; peak F2-layer skywave near 21:00 UTC (entered/manual inputs, 24-hour planning scan)',
  );
  // The emphasis enters the scan too: at night (1–4 UTC) 72 + 2, by day 77.11 − 4.
  const night = hourlySamples('20', 5406.34, day, QUIET, pathWeighting({ day_night_emphasis: 'Night' }));
  [[0, 73.11], [1, 74], [5, 66], [11, 81.11]].forEach(([hour, score]) => near(night[hour].score, score, `night ${hour}:00`));
});

test('the best window may run over 00 UTC and peak at any hour of the day', () => {
  // 160 m over 1000 miles in January, from 30° N heading due north (1000 mi = 14.47316° of arc). Night
  // scores 91.69 every hour from about 11 UTC to 00 UTC; sunrise at the ends adds the gray-line 8 at
  // one hour, 01 UTC at 90° E and 00 UTC at 105° E. The best four hours run over midnight either way,
  // so a scan that does not wrap, or never starts after 20 UTC, reports 11:00 or 12:00 instead, and
  // a peak search that skips hour 0 names 11 UTC at 105° E.
  const cases = [
    [90, '2024-01-10 22:00–02:00 UTC; approx. 04:00–08:00 origin solar time and 04:00–08:00 DX solar time; peak F2-layer skywave near 01:00 UTC (entered/manual inputs, 24-hour planning scan)'],
    [105, '2024-01-10 21:00–01:00 UTC; approx. 04:00–08:00 origin solar time and 04:00–08:00 DX solar time; peak F2-layer skywave near 00:00 UTC (entered/manual inputs, 24-hour planning scan)'],
  ];
  for (const [lon, text] of cases) {
    assert.equal(bestModeledWindow('160', 1000, utc(2024, 1, 10, 12), at(30, lon), at(44.47316, lon), QUIET, {}), text, `${lon}° E`);
  }
});

test('the window text names the solar-index source', () => {
  const labels = [
    [{ forecast: true, source: 'NOAA SWPC 45-day forecast' }, 'NOAA daily forecast inputs'],
    [{ source: 'NOAA SWPC observed data + daily observed SSN' }, 'latest NOAA observed inputs'],
    [{ source: 'NOAA SWPC partial data', fallback: true }, 'latest NOAA observed inputs'],
    [{ source: 'NOAA unavailable: HTTP 502; conservative fallback' }, 'entered/manual inputs'],
    [{ source: 'Network request failed; conservative fallback' }, 'entered/manual inputs'],
    [{ source: 'Offline conservative/manual baseline — no network request made' }, 'entered/manual inputs'],
    [{ source: 'Manual advanced-options input', forecast: 'yes' }, 'entered/manual inputs'],
    [null, 'entered/manual inputs'],
  ];
  for (const [solar, label] of labels) assert.equal(solarSourceLabel(solar), label, JSON.stringify(solar));
});

test('unusable instants and endpoints are refused with a clear message', () => {
  assert.throws(() => propagationOpportunity('20', 100, new Date('nope'), WEST, EAST, QUIET), /analysis time is not a valid date/);
  assert.throws(() => propagationOpportunity('20', 100, '2024-01-01', WEST, EAST, QUIET), /analysis time/);
  for (const bad of [null, {}, at('', 0), at(91, 0), at(0, 'east'), at(NaN, 0)]) {
    assert.throws(() => bestModeledWindow('20', 100, utc(2024, 1, 1, 0), bad, EAST, QUIET, {}), /Both path endpoints must be resolved/, JSON.stringify(bad));
  }
  assert.equal(propagationOpportunity('20', 'far', utc(2024, 4, 15, 12), at('45', '0'), EAST, QUIET).mechanism, 'Ground wave', 'unreadable distance reads 0');
});
