// Cutting land outlines at the antimeridian and rounding them for the overview map.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { cutLine, cutPolygon, worldOutlines } from '../data/worldOutlines.mjs';
import { assertMapShapes } from './helpers/mapShapes.mjs';

// An island straddling the antimeridian, as a stitched source gives it (170°E → 170°W), with
// coordinates that need rounding.
const straddling = [
  [170.123, 10.004],
  [-170.456, 10.004],
  [-170.456, 20.0],
  [170.123, 20.0],
  [170.123, 10.004],
];
// Antarctica as a stitched source gives it: one ring that circles the pole and crosses ±180 once.
const polar = [
  [-180, -70],
  [-90, -75],
  [0, -70],
  [90, -65],
  [179.5, -70],
  [-180, -70],
];

test('a polygon across the antimeridian becomes one polygon on each side, closed along ±180', () => {
  const parts = cutPolygon(straddling);
  assert.deepEqual(parts, [
    [[170.12, 10], [180, 10], [180, 20], [170.12, 20], [170.12, 10]],
    [[-180, 10], [-170.46, 10], [-170.46, 20], [-180, 20], [-180, 10]],
  ]);
  assertMapShapes(parts, { closed: true });
});

test('a coastline across the antimeridian ends and begins at ±180 and keeps no seam along it', () => {
  const lines = cutLine(straddling);
  assert.deepEqual(lines, [
    [[180, 20], [170.12, 20], [170.12, 10], [180, 10]],
    [[-180, 10], [-170.46, 10], [-170.46, 20], [-180, 20]],
  ]);
  // The same island already cut in the source, with seams along the meridian: only the coast stays.
  const west = [[180, 10], [180, 20], [170, 20], [170, 10], [180, 10]];
  assert.deepEqual(cutLine(west), [[[180, 20], [170, 20], [170, 10], [180, 10]]]);
  assertMapShapes(lines, { closed: false });
});

test('a ring around the pole is closed along the pole and its coast is one line edge to edge', () => {
  assert.deepEqual(cutPolygon(polar), [
    [[-180, -70], [-90, -75], [0, -70], [90, -65], [179.5, -70], [180, -70], [180, -90], [-180, -90], [-180, -70]],
  ]);
  const coast = cutLine(polar);
  assert.equal(coast.length, 1);
  assert.deepEqual(coast[0][0], [-180, -70]);
  assert.deepEqual(coast[0].at(-1), [180, -70]);
});

test('holes are drawn as coastlines only; shapes shrunk to nothing by rounding are dropped', () => {
  const outer = [[0, 0], [10, 0], [10, 10], [0, 10], [0, 0]];
  const hole = [[4, 4], [6, 4], [6, 6], [4, 6], [4, 4]];
  const speck = [[30, 30], [30.001, 30], [30.001, 30.001], [30, 30]];
  const { land, coastlines } = worldOutlines([[outer, hole], [speck]]);
  assert.deepEqual(land, [outer]);
  assert.deepEqual(coastlines, [outer, hole]);
});
