// World-map geometry: the night-side grid and terminator, antimeridian cuts, and great-circle paths.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { cellRect, isNight, shadingCells, terminatorLine } from '../src/map/grayline.js';
import { greatCirclePoints, PATH_STEPS } from '../src/map/greatCirclePath.js';
import { splitAtAntimeridian } from '../src/map/mapLines.js';
import { equirectangular } from '../src/map/projection.js';
import { usableShapes, worldOutlines } from '../src/map/worldData.js';
import { solarPoint } from '../src/solar/solarPoint.js';

const near = (a, b, tol, msg) => assert.ok(Math.abs(a - b) <= tol, `${msg ?? ''} ${a} vs ${b}`);
const at = (latitude, longitude) => ({ latitude, longitude });

function unit({ lat, lon }) {
  const p = (lat * Math.PI) / 180;
  const l = (lon * Math.PI) / 180;
  return [Math.cos(p) * Math.cos(l), Math.cos(p) * Math.sin(l), Math.sin(p)];
}
/** Angle between two {lat, lon} points, degrees. */
function arc(a, b) {
  const [u, v] = [unit(a), unit(b)];
  return (Math.acos(Math.max(-1, Math.min(1, u[0] * v[0] + u[1] * v[1] + u[2] * v[2]))) * 180) / Math.PI;
}

test('June solstice: polar night south of 66.56° S and midnight sun north of 66.56° N at every hour', () => {
  for (let minutes = 0; minutes < 24 * 60; minutes += 20) {
    const sun = solarPoint(Date.UTC(2024, 5, 20, 0, minutes));
    for (const cell of shadingCells(sun)) {
      const centre = cell.lat + 3;
      if (centre < -66.56) assert.ok(cell.night, `${cell.lat},${cell.lon} at ${minutes} min`);
      if (centre > 66.56) assert.ok(!cell.night, `${cell.lat},${cell.lon} at ${minutes} min`);
    }
  }
});

test('the shading grid covers the whole map and nothing past its edges', () => {
  const cells = shadingCells(solarPoint(Date.UTC(2024, 11, 21, 12)));
  assert.equal(cells.length, 30 * 60);
  const lats = new Set(cells.map((c) => c.lat));
  const lons = new Set(cells.map((c) => c.lon));
  assert.equal(Math.min(...lats), -90);
  assert.equal(Math.max(...lats) + 6, 90);
  assert.equal(Math.min(...lons), -180);
  assert.equal(Math.max(...lons) + 6, 180);
  // At the December solstice the whole 84–90° S band lies in daylight; in June it is dark.
  assert.ok(cells.filter((c) => c.lat === -90).every((c) => !c.night));
  assert.ok(shadingCells(solarPoint(Date.UTC(2024, 5, 21, 12))).filter((c) => c.lat === -90).every((c) => c.night));

  // Projected, the cells reach 1 px past the map area on each side and neighbours overlap.
  const proj = equirectangular(700, 360);
  const rects = cells.map((c) => ({ c, r: cellRect(c, proj) }));
  const left = Math.min(...rects.map(({ r }) => r.x));
  const right = Math.max(...rects.map(({ r }) => r.x + r.w));
  const top = Math.min(...rects.map(({ r }) => r.y));
  const bottom = Math.max(...rects.map(({ r }) => r.y + r.h));
  assert.deepEqual([left, right, top, bottom].map((v) => Math.round(v * 1e9) / 1e9), [11, 689, 11, 349]);
  for (const { c, r } of rects) {
    const east = rects.find(({ c: d }) => d.lat === c.lat && d.lon === c.lon + 6);
    if (east) assert.ok(r.x + r.w > east.r.x + 1, `seam east of ${c.lat},${c.lon}`);
  }
});

test('terminator: one unbroken line from edge to edge through the polar circles', () => {
  const solstice = solarPoint(Date.UTC(2024, 5, 20, 20, 51));
  const line = terminatorLine(solstice);
  assert.equal(line.length, 181);
  assert.deepEqual([line[0].lon, line.at(-1).lon], [-180, 180]);
  near(line[0].lat, line.at(-1).lat, 1e-9, 'the line closes around the earth');
  // Under the noon sun the terminator touches the Antarctic circle; at midnight the Arctic circle.
  const lowest = Math.min(...line.map((p) => p.lat));
  const highest = Math.max(...line.map((p) => p.lat));
  near(lowest, -66.56, 0.05);
  near(highest, 66.56, 0.05);
  assert.equal(splitAtAntimeridian(line).length, 1);
  // Day on one side of every terminator point, night on the other.
  for (const p of line) assert.notEqual(isNight(p.lat + 0.5, p.lon, solstice), isNight(p.lat - 0.5, p.lon, solstice));

  // At a declination of exactly zero the line is finite: the two meridians 90° from the sun.
  const equinox = terminatorLine({ declination: 0, longitude: 0 });
  assert.ok(equinox.every((p) => Number.isFinite(p.lat) && Math.abs(p.lat) <= 90));
  near(equinox.find((p) => p.lon === 0).lat, -90, 1e-3);
  near(equinox.find((p) => p.lon === 180).lat, 90, 1e-3);
});

test('lines are cut at the antimeridian and carried to both map edges', () => {
  const cases = [
    // [points, runs]
    [[{ lon: 178, lat: 0 }, { lon: -178, lat: 2 }], [[{ lon: 178, lat: 0 }, { lon: 180, lat: 1 }], [{ lon: -180, lat: 1 }, { lon: -178, lat: 2 }]]],
    [[{ lon: -179, lat: 10 }, { lon: 177, lat: 6 }], [[{ lon: -179, lat: 10 }, { lon: -180, lat: 9 }], [{ lon: 180, lat: 9 }, { lon: 177, lat: 6 }]]],
    [[{ lon: -90, lat: 0 }, { lon: 90, lat: 0 }], [[{ lon: -90, lat: 0 }, { lon: 90, lat: 0 }]]],
    [[{ lon: 5, lat: 5 }], [[{ lon: 5, lat: 5 }]]],
    [[], []],
  ];
  for (const [points, runs] of cases) assert.deepEqual(splitAtAntimeridian(points), runs);
});

test('great circle: evenly spaced points on one circle from origin to destination', () => {
  const pairs = [
    [at(30.5, -97), at(48.5, 11)],
    [at(-33.9, 151.2), at(41.7, -72.7)],
    [at(10, 20), at(-10, -159.9)], // nearly antipodal
    [at(89.9, 0), at(-89.9, 10)],
  ];
  for (const [from, to] of pairs) {
    for (const long of [false, true]) {
      const points = greatCirclePoints(from, to, long);
      assert.equal(points.length, PATH_STEPS + 1);
      near(arc(points[0], { lat: from.latitude, lon: from.longitude }), 0, 1e-6, 'starts at the origin');
      near(arc(points.at(-1), { lat: to.latitude, lon: to.longitude }), 0, 1e-6, 'ends at the destination');
      const direct = arc(points[0], points.at(-1));
      const step = (long ? 360 - direct : direct) / PATH_STEPS;
      for (let i = 1; i < points.length; i++) near(arc(points[i - 1], points[i]), step, 1e-6, `step ${i}`);
      // Every point lies on the plane of the first two: one great circle.
      const [a, b] = [unit(points[0]), unit(points[1])];
      const n = [a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]];
      const len = Math.hypot(...n);
      for (const p of points) {
        const u = unit(p);
        near((u[0] * n[0] + u[1] * n[1] + u[2] * n[2]) / len, 0, 1e-9, 'off the circle');
      }
    }
  }
  // The long path of New York–Sydney leaves New York the opposite way round.
  const short = greatCirclePoints(at(40.7, -74), at(-33.9, 151.2));
  const long = greatCirclePoints(at(40.7, -74), at(-33.9, 151.2), true);
  near(arc(short[1], long[1]), arc(short[0], short[1]) + arc(long[0], long[1]), 1e-6);
});

test('great circle: one point for one place; the same place or antipodes still give a real circle', () => {
  assert.deepEqual(greatCirclePoints(at(41.7, -72.7), at(41.7, -72.7)).length, 1);
  near(arc(greatCirclePoints(at(41.7, -72.7), at(41.7, -72.7))[0], { lat: 41.7, lon: -72.7 }), 0, 1e-9);

  // Around the world from one place: heading south (bearing 180°), each step 360°/128.
  const round = greatCirclePoints(at(41.7, -72.7), at(41.7, -72.7), true);
  assert.equal(round.length, PATH_STEPS + 1);
  assert.ok(round[1].lat < round[0].lat);
  near(round[1].lon, -72.7, 1e-6);
  for (let i = 1; i < round.length; i++) near(arc(round[i - 1], round[i]), 360 / PATH_STEPS, 1e-6);

  // Exact antipodes: half a circle either way, never collapsing onto the two ends.
  for (const long of [false, true]) {
    const half = greatCirclePoints(at(0, 0), at(0, 180), long);
    assert.ok(half.every((p) => Number.isFinite(p.lat) && Number.isFinite(p.lon)));
    near(arc(half[64], half[0]), 90, 1e-6);
    for (let i = 1; i < half.length; i++) near(arc(half[i - 1], half[i]), 180 / PATH_STEPS, 1e-6);
  }
});

test('a path across the antimeridian is drawn as two pieces meeting at the map edges', () => {
  const points = greatCirclePoints(at(60, 170), at(60, -170));
  const runs = splitAtAntimeridian(points);
  assert.equal(runs.length, 2);
  assert.equal(runs[0].at(-1).lon, 180);
  assert.equal(runs[1][0].lon, -180);
  near(runs[0].at(-1).lat, 60.38, 0.02);
  assert.equal(runs[0].at(-1).lat, runs[1][0].lat);
  for (const run of runs) for (let i = 1; i < run.length; i++) assert.ok(Math.abs(run[i].lon - run[i - 1].lon) <= 180);
  // Its long path goes round the other side and never crosses.
  assert.equal(splitAtAntimeridian(greatCirclePoints(at(60, 170), at(60, -170), true)).length, 1);
});

test('missing or damaged map data gives a map without those shapes', () => {
  assert.deepEqual(worldOutlines({}), { land: [], coastlines: [] });
  assert.deepEqual(worldOutlines(null), { land: [], coastlines: [] });
  const good = [[0, 0], [10, 0], [10, 10], [0, 0]];
  assert.deepEqual(usableShapes([good, [[0, 0]], [[0, 0], [1, 'x']], 'text', [[0, 0], null]]), [good]);
  assert.deepEqual(usableShapes({ length: 3 }), []);
});
