// The offline location fall-backs on the real place database (build/static/places.bin, about 141,000
// records): nearestOfflinePlace over 1,000 points (near real places, anywhere on the globe, the poles
// and the antimeridian; radii 250 and 300 miles) and regionalCentroid over 300 region/country names
// (names, codes, ASCII forms, pairs, unknown names). For each: the index build time, then median, p99
// and max per query through the index, beside the plain scan of every record on the same queries,
// and every indexed answer checked against the scan's. Exits non-zero when one differs.
// Usage: node bench/callbookPlaces.bench.mjs [points] [names]
import { readFileSync } from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { isDeepStrictEqual } from 'node:util';
import { createNearestPlaceIndex, nearestOfflinePlaceScan } from '../web/src/callbook/nearestPlace.js';
import { createRegionIndex, regionalCentroidScan } from '../web/src/callbook/regionalCentroid.js';
import { decodePlaceDatabase } from '../web/src/places/placeFormat.js';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..');
const pointCount = Math.max(1, Number(process.argv[2]) || 1000);
const nameCount = Math.max(1, Number(process.argv[3]) || 300);

const records = decodePlaceDatabase(readFileSync(path.join(root, 'build', 'static', 'places.bin'))).records;

/** Deterministic scattered numbers in [0, 1), so every run asks the same questions. */
function sequence() {
  let k = 0;
  return () => {
    k += 1;
    return Math.abs(Math.sin(k * 12.9898) * 43758.5453) % 1;
  };
}

function makePoints(count) {
  const rnd = sequence();
  const points = [[89.5, 0], [-89.5, 170], [0.2, 179.95], [0.2, -179.95], [64.1, -21.9], [-54.8, -68.3]];
  while (points.length < count) {
    if (rnd() < 0.6) {
      const r = records[Math.floor(rnd() * records.length)];
      points.push([r[6] + (rnd() - 0.5) * 2, r[7] + (rnd() - 0.5) * 2]);
    } else {
      points.push([rnd() * 180 - 90, rnd() * 360 - 180]);
    }
  }
  return points.slice(0, count);
}

function makeNames(count) {
  const rnd = sequence();
  const names = [['', 'Canada'], ['', 'United States'], ['Texas', ''], ['tx', 'us'], ['', 'Atlantis'], ['Bavaria', 'Germany']];
  while (names.length < count) {
    const r = records[Math.floor(rnd() * records.length)];
    const kinds = [['', r[3]], ['', r[2]], [r[4], ''], [r[4], r[3]], [r[5], r[2]], [r[4].normalize('NFKD').replace(/[\u0300-\u036f]/g, ''), '']];
    const pick = kinds[Math.floor(rnd() * kinds.length)];
    if (pick[0] || pick[1]) names.push(pick);
  }
  return names.slice(0, count);
}

function stats(ms) {
  const sorted = [...ms].sort((a, b) => a - b);
  const at = (q) => sorted[Math.min(sorted.length - 1, Math.ceil(q * sorted.length) - 1)];
  return `median ${at(0.5).toFixed(3)} ms, p99 ${at(0.99).toFixed(3)} ms, max ${sorted.at(-1).toFixed(3)} ms`;
}

function timed(fn) {
  const t0 = performance.now();
  const value = fn();
  return [value, performance.now() - t0];
}

let mismatches = 0;

function run(name, build, queries, indexed, scanned, same) {
  const [index, buildMs] = timed(build);
  // One warm-up pass so the figures are the steady state an operator's second lookup meets.
  for (const q of queries.slice(0, 50)) indexed(index, q);
  const fast = [];
  const slow = [];
  for (const q of queries) {
    const [a, ta] = timed(() => indexed(index, q));
    const [b, tb] = timed(() => scanned(q));
    fast.push(ta);
    slow.push(tb);
    if (!same(a, b)) {
      mismatches += 1;
      if (mismatches <= 5) console.log(`  MISMATCH ${name} ${JSON.stringify(q)}`);
    }
  }
  console.log(`${name}/${queries.length} on ${records.length} records: index built in ${buildMs.toFixed(1)} ms`);
  console.log(`  indexed     ${stats(fast)}`);
  console.log(`  plain scan  ${stats(slow)}`);
}

const samePlace = (a, b) => (a?.record ?? null) === (b?.record ?? null) && a?.distance_miles === b?.distance_miles;
const points = makePoints(pointCount);
for (const radius of [250, 300]) {
  run(
    `nearestOfflinePlace(${radius} mi)`,
    () => createNearestPlaceIndex(records),
    points,
    (index, [lat, lon]) => index.nearest(lat, lon, radius),
    ([lat, lon]) => nearestOfflinePlaceScan(records, lat, lon, radius),
    samePlace,
  );
}
run(
  'regionalCentroid',
  () => createRegionIndex(records),
  makeNames(nameCount),
  (index, [region, country]) => index.centroid(region, country),
  ([region, country]) => regionalCentroidScan(records, region, country),
  isDeepStrictEqual,
);
console.log(mismatches === 0 ? 'every indexed answer equals the plain scan' : `${mismatches} answers differ from the plain scan`);
process.exitCode = mismatches === 0 ? 0 : 1;
