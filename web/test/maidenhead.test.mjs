// Grid locators and coordinate fields in the browser copy.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { validMaidenheadGrid, maidenheadToLatLon, latLonToMaidenhead, coordinateNumber } from '../src/geo/maidenhead.js';

test('locator test accepts whole 4, 6 and 8 character locators in any case', () => {
  const valid = ['fn31pr', '  FN31pr  ', 'JO22', 'RR99XX99', 'aa00aa00'];
  const invalid = ['FN31 PR', 'FN3', 'FN31P', 'SA00', 'FN31PY', 'FN31PR1', '', null, undefined, 42, 'ı o91'.replace(' ', ''), 'IO91ſſ'];
  for (const v of valid) assert.ok(validMaidenheadGrid(v), v);
  for (const v of invalid) assert.ok(!validMaidenheadGrid(v), String(v));
});

test('centre of a locator', () => {
  const cases = [
    ['FN31PR', 41.729167, -72.708333],
    ['JO22', 52.5, 5.0],
    ['JJ00', 0.5, 1.0],
    ['FN31PR12', 41.71875, -72.7375],
  ];
  for (const [grid, lat, lon] of cases) {
    const [gotLat, gotLon] = maidenheadToLatLon(grid);
    assert.ok(Math.abs(gotLat - lat) < 5e-7 && Math.abs(gotLon - lon) < 5e-7, `${grid}: ${gotLat}, ${gotLon}`);
  }
});

test('locator of a point, at the poles, the antimeridian and beyond', () => {
  const cases = [
    [41.729167, -72.708333, 'FN31PR'],
    [90, 180, 'AR09AX'],
    [-90, -180, 'AA00AA'],
    [0, 0, 'JJ00AA'],
    [51.5, -0.1, 'IO91WM'],
    [-33.9, 151.2, 'QF56OC'],
    [45, 540, 'AN05AA'],
    [45, -900, 'AN05AA'],
  ];
  for (const [lat, lon, grid] of cases) assert.equal(latLonToMaidenhead(lat, lon), grid, `${lat}, ${lon}`);
  assert.equal(latLonToMaidenhead(NaN, 0), '');
  assert.equal(latLonToMaidenhead(0, Infinity), '');
});

test('every produced locator is valid and its square contains the point', () => {
  for (let i = 0; i < 2000; i++) {
    const lat = Math.sin(i * 12.9898) * 89.9;
    const lon = Math.cos(i * 78.233) * 179.9;
    const grid = latLonToMaidenhead(lat, lon);
    assert.ok(validMaidenheadGrid(grid), grid);
    const [cLat, cLon] = maidenheadToLatLon(grid);
    assert.ok(Math.abs(cLat - lat) <= 1 / 48 + 1e-9 && Math.abs(cLon - lon) <= 1 / 24 + 1e-9, `${lat},${lon} → ${grid}`);
  }
});

test('coordinate fields', () => {
  assert.ok(Number.isNaN(coordinateNumber('', -90, 90)));
  assert.ok(Number.isNaN(coordinateNumber(undefined, -90, 90)));
  assert.ok(Number.isNaN(coordinateNumber(null, -90, 90)));
  assert.ok(Number.isNaN(coordinateNumber('90.0001', -90, 90)));
  assert.ok(Number.isNaN(coordinateNumber('12abc', -90, 90)));
  assert.equal(coordinateNumber('  45  ', -90, 90), 45);
  assert.equal(coordinateNumber(-90, -90, 90), -90);
});
