// The two files an operator feeds the model: an azimuth pattern (CSV) and a terrain profile.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { parseCSVRows, parsePatternCSV, parseTerrainProfile, terrainProfileHorizon } from '../src/model/index.js';

test('CSV rows: quotes, line ends, byte-order mark, blank rows', () => {
  const text = '\uFEFFaz, "gain, dB"\r\n0,"-1""5"\r\r\n, ,\n"ab"cd,x""y\n  10 ,  -3  ';
  assert.deepEqual(parseCSVRows(text), [
    ['az', 'gain, dB'],
    ['0', '-1"5'],
    ['abcd', 'xy'],
    ['10', '-3'],
  ]);
  assert.deepEqual(parseCSVRows('"open quote\nnever closed'), [['open quote\nnever closed']]);
  assert.deepEqual(parseCSVRows(''), []);
  assert.deepEqual(parseCSVRows(null), []);
});

test('pattern CSV: numeric rows only, azimuths wrapped, empty cells read as 0', () => {
  const cases = [
    ['Azimuth (deg),Gain (dBi)\n0,0\n90,-3.5\n-90,-12\n450,-1\n', [[0, 0], [90, -3.5], [270, -12], [90, -1]], 'header and wrapping'],
    ['0,\n,-4\n180,-20,extra cells\n', [[0, 0], [0, -4], [180, -20]], 'blank cells'],
    ['# measured 2024\nnorth,0\n30,n/a\n60,-2\n\n\n', [[60, -2]], 'junk rows'],
    ['0;-3\n90;-6\n', [], 'semicolons are not separators: no numeric row'],
    ['0\t-3\n', [], 'tabs neither'],
    ['Infinity,0\n1e999,0\n10,-1\n', [[10, -1]], 'infinite values'],
    ['"30","-2.5"\n', [[30, -2.5]], 'quoted numbers'],
    ['', [], 'empty file'],
  ];
  for (const [text, points, why] of cases) assert.deepEqual(parsePatternCSV(text), points, why);
});

test('terrain profile: separators, headers, blank and bad fields', () => {
  const text = 'distance_mi;elevation_ft\r\n0.5;600\n1,\t\n2\t900\n0,5000\n-1,5000\nfar,100\n3\n  4 , 12e2  \nNaN,1\n';
  assert.deepEqual(parseTerrainProfile(text), [
    { miles: 0.5, elevationFt: 600 },
    { miles: 1, elevationFt: 0 },
    { miles: 2, elevationFt: 900 },
    { miles: 4, elevationFt: 1200 },
  ]);
});

test('horizon angle of a profile, per antenna', () => {
  const low = { height_agl_ft: 30, site_elevation_asl_ft: 100 };
  const high = { height_agl_ft: 100, site_elevation_asl_ft: 1000 };
  const text = 'mi,ft\n1,658\n2,1000\n';
  assert.ok(Math.abs(terrainProfileHorizon(low, { name: 'p.csv', text }) - 5.7106) < 1e-4);
  assert.equal(terrainProfileHorizon(high, { name: 'p.csv', text }), 0, 'terrain below the antenna: never negative');
  assert.ok(Math.abs(terrainProfileHorizon({ site_elevation_asl_ft: 'x' }, text) - 6.8899) < 1e-4, 'text alone; 20 ft and 0 ft defaults');
  const none = [null, undefined, { name: 'p.csv', text: '' }, { name: 'p.csv' }, 'no numbers here', '1 528\n'];
  for (const profile of none) assert.equal(terrainProfileHorizon(low, profile), 0, JSON.stringify(profile));
});
