// Path geometry, the sun, compass names, grades, hops and hour texts.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import {
  greatCircle, longPath, midpoint, solarElevation, seasonFor, angularDiff, cardinal, quality,
  requiredElevation, formatUTCHour, approximateSolarHour,
} from '../src/geo/index.js';

const at = (latitude, longitude) => ({ latitude, longitude });
const near = (a, b, tol, msg) => assert.ok(Math.abs(a - b) <= tol, `${msg ?? ''} ${a} vs ${b}`);

test('short and long path between identical, antipodal and ordinary points', () => {
  const same = greatCircle(at(41.7, -72.7), at(41.7, -72.7));
  assert.deepEqual(same, { distance: 0, bearing: 0 });
  assert.deepEqual(longPath(same), { distance: 24901, bearing: 180 });

  const anti = greatCircle(at(10, 20), at(-10, -160));
  near(anti.distance, 12436.8, 0.05, 'antipodes');
  near(longPath(anti).distance, 12464.2, 0.05, 'antipodal long path');

  // London to New York: about 3460 statute miles, initial bearing about 288°.
  const ny = greatCircle(at(51.5074, -0.1278), at(40.7128, -74.006));
  near(ny.distance, 3461, 5);
  near(ny.bearing, 288.3, 0.5);
  assert.ok(greatCircle(at(0, 0), at(0.0001, -0.0001)).bearing < 360);
  assert.equal(longPath({ distance: 30000, bearing: 350 }).distance, 0);
  assert.equal(longPath({ distance: 100, bearing: 350 }).bearing, 170);
});

test('midpoint stays on the short arc and never reports +180', () => {
  const m = midpoint(at(60, 170), at(60, -170));
  near(m.lat, 60.38, 0.01);
  assert.ok(m.lon >= -180 && m.lon < 180);
  near(Math.abs(m.lon), 180, 1e-9);
  const e = midpoint(at(0, 10), at(0, 30));
  near(e.lat, 0, 1e-12);
  near(e.lon, 20, 1e-12);
});

test('sun elevation: near 90 at the subsolar point, above the horizon all polar summer day', () => {
  // June solstice 2024 at 12:00 UTC: the sun stands over about 23.4° N, 1.7° E (equation of time).
  const noon = Date.UTC(2024, 5, 20, 12, 0, 0);
  const top = solarElevation(noon, 23.44, 0.5);
  assert.ok(top > 88 && top <= 90, String(top));
  for (let h = 0; h < 24; h++) {
    const t = Date.UTC(2024, 5, 21, h, 0, 0);
    assert.ok(solarElevation(t, 89.9, 0) > 0, `north pole at ${h}h`);
    assert.ok(solarElevation(new Date(t), -85, 30) < 0, `south polar night at ${h}h`);
  }
  for (let i = 0; i < 500; i++) {
    const e = solarElevation(Date.UTC(2024, 0, 1) + i * 7919 * 60000, (i % 181) - 90, (i % 361) - 180);
    assert.ok(e >= -90 && e <= 90, String(e));
  }
});

test('seasons by hemisphere', () => {
  const cases = [
    [-33.9, 7, 'Winter'], [0, 7, 'Summer'], [45, 1, 'Winter'], [45, 3, 'Spring'], [45, 11, 'Autumn'],
    [45, 12, 'Winter'], [-45, 4, 'Autumn'], [-45, 10, 'Spring'], [-0.1, 1, 'Summer'],
  ];
  for (const [lat, month, season] of cases) assert.equal(seasonFor(lat, month), season, `${lat} ${month}`);
});

test('angle between bearings and compass names', () => {
  assert.equal(angularDiff(350, 10), 20);
  assert.equal(angularDiff(10, 350), 20);
  assert.equal(angularDiff(0, 180), 180);
  assert.equal(angularDiff(-720, 45), 45);
  const names = [
    [-10, 'N'], [348.75, 'N'], [348.74, 'NNW'], [11.25, 'NNE'], [354.4, 'N'], [90, 'E'], [202.5, 'SSW'], [720 + 45, 'NE'],
  ];
  for (const [b, name] of names) assert.equal(cardinal(b), name, String(b));
});

test('grades are inclusive at their lower bound', () => {
  const cases = [[100, 'Excellent'], [85, 'Excellent'], [84.99, 'Very Good'], [70, 'Very Good'], [55, 'Good'], [40, 'Fair'], [25, 'Marginal'], [24.9, 'Poor'], [0, 'Poor']];
  for (const [s, grade] of cases) assert.equal(quality(s), grade, String(s));
});

test('hop geometry', () => {
  assert.deepEqual(requiredElevation(0, 300), { elevation: 90, hops: 1 });
  assert.deepEqual(requiredElevation(-5, 300), { elevation: 90, hops: 1 });
  assert.equal(requiredElevation(2500, 300).hops, 1);
  assert.equal(requiredElevation(2501, 300).hops, 2);
  assert.equal(requiredElevation(5000, 1).hops, 3);
  assert.equal(requiredElevation(1301, 110).hops, 2);
  assert.equal(requiredElevation(2101, 250).hops, 2);
  assert.equal(requiredElevation(2401, 100).hops, 2);
  // A 1000-mile single hop off a 300 km layer leaves at about 16.4°; long hops bottom out at 1°.
  near(requiredElevation(1000, 300).elevation, 16.4, 0.05);
  assert.equal(requiredElevation(5000, 1).elevation, 1);
  const short = requiredElevation(20, 300).elevation;
  assert.ok(short > 80 && short <= 90, String(short));
});

test('hour texts and local solar hour', () => {
  assert.deepEqual([0, 9, 23, 24, -1, 49].map(formatUTCHour), ['00:00', '09:00', '23:00', '00:00', '23:00', '01:00']);
  assert.equal(approximateSolarHour(12, 0), 12);
  assert.equal(approximateSolarHour(0, -75), 19);
  assert.equal(approximateSolarHour(23, 30), 1);
  assert.equal(approximateSolarHour(0, -180), 12);
});
