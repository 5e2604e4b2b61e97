// The locator cross-check fixture: seeded random points and locator texts with the browser's answers,
// which the host's unit test (host/services/grid_test.cpp) must reproduce exactly.
// `node tools/grid-fixture.mjs` rewrites host/services/testdata/grid_crosscheck.tsv; the node test
// web/test/gridCrosscheck.test.mjs fails when the browser's answers no longer match the file.
import { writeFileSync } from 'node:fs';
import { fileURLToPath } from 'node:url';
import { validMaidenheadGrid, maidenheadToLatLon, latLonToMaidenhead } from '../web/src/geo/maidenhead.js';

export const FIXTURE_PATH = fileURLToPath(new URL('../host/services/testdata/grid_crosscheck.tsv', import.meta.url));

/** Small seeded generator (mulberry32) so the fixture is the same on every machine. */
function random(seed) {
  let s = seed >>> 0;
  return () => {
    s = (s + 0x6d2b79f5) >>> 0;
    let t = s;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

function pointLines(rnd) {
  const points = [
    [90, 180], [-90, -180], [0, 0], [51.5, -0.1], [-33.9, 151.2], [89.999999, 179.999999],
    [-89.9999999, -179.9999999], [90, -180], [-90, 180], [45, 540], [45, -540], [45, -900], [1e-300, -1e-300],
  ];
  for (let i = 0; i < 2000; i++) points.push([rnd() * 180 - 90, rnd() * 360 - 180]);
  // Points exactly on field, square and subsquare edges, where floor rounding would show first.
  for (let i = 0; i < 800; i++) {
    const lat = Math.floor(rnd() * 180 * 24) / 24 - 90;
    const lon = Math.floor(rnd() * 360 * 12) / 12 - 180;
    points.push([lat, lon]);
  }
  // Longitudes outside ±180 wrap.
  for (let i = 0; i < 300; i++) points.push([rnd() * 180 - 90, rnd() * 1080 - 540]);
  return points.map(([lat, lon]) => `L\t${lat}\t${lon}\t${latLonToMaidenhead(lat, lon)}`);
}

function pick(rnd, chars) {
  return chars[Math.floor(rnd() * chars.length)];
}

function randomCase(rnd, ch) {
  return rnd() < 0.5 ? ch.toLowerCase() : ch;
}

function validGridText(rnd) {
  const length = pick(rnd, [4, 6, 8]);
  let g = randomCase(rnd, pick(rnd, 'ABCDEFGHIJKLMNOPQR')) + randomCase(rnd, pick(rnd, 'ABCDEFGHIJKLMNOPQR'));
  g += pick(rnd, '0123456789') + pick(rnd, '0123456789');
  if (length >= 6) g += randomCase(rnd, pick(rnd, 'ABCDEFGHIJKLMNOPQRSTUVWX')) + randomCase(rnd, pick(rnd, 'ABCDEFGHIJKLMNOPQRSTUVWX'));
  if (length === 8) g += pick(rnd, '0123456789') + pick(rnd, '0123456789');
  if (rnd() < 0.1) g = ` ${g}  `;
  return g;
}

function noiseText(rnd) {
  const length = 1 + Math.floor(rnd() * 9);
  let s = '';
  for (let i = 0; i < length; i++) s += pick(rnd, 'ARSXYZarxyz0159 -.');
  return s;
}

function gridLines(rnd) {
  const texts = ['fn31pr', ' FN31pr ', 'FN31 PR', 'FN3', 'FN31P', 'SA00', 'FN31PY', 'FN31PR1', 'JO22', 'RR99XX99', 'AA00AA00', ''];
  for (let i = 0; i < 2000; i++) texts.push(validGridText(rnd));
  for (let i = 0; i < 1000; i++) texts.push(noiseText(rnd));
  return texts.map((text) => {
    if (!validMaidenheadGrid(text)) return `G\t${text}\t0\t\t`;
    const [lat, lon] = maidenheadToLatLon(text.trim().toUpperCase());
    return `G\t${text}\t1\t${lat}\t${lon}`;
  });
}

/** The fixture's full text: a header, then one line per point (L) and per locator text (G). */
export function buildGridFixture() {
  const rnd = random(20240601);
  const header = [
    '# Locator cross-check: answers of the browser copy, which the host copy must reproduce exactly.',
    '# Written by `node tools/grid-fixture.mjs`; do not edit by hand.',
    '# L <tab> latitude <tab> longitude <tab> 6-character locator',
    '# G <tab> text <tab> valid (0/1) <tab> centre latitude <tab> centre longitude',
  ];
  return [...header, ...pointLines(rnd), ...gridLines(rnd)].join('\n') + '\n';
}

if (process.argv[1] && fileURLToPath(import.meta.url) === process.argv[1]) {
  writeFileSync(FIXTURE_PATH, buildGridFixture());
  console.log(`wrote ${FIXTURE_PATH}`);
}
