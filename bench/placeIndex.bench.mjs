// CPU of building the offline place index over the real database (build/static/cities.js, about
// 141,000 places) in Node: the whole index in one go, and its record details (identity, population
// bonus, qualifier numbers) with it, exactly as the page builds it in its background turns. Beside it,
// in the same run and interleaved, the same build by the code before the work on its cost (commit
// a0bab92, taken from git into a temporary folder), with a check that both indexes answer a set of
// searches the same and that those answers equal the plain full scan.
// Usage: node bench/placeIndex.bench.mjs [runs]   (default 7)
import { readFileSync } from 'node:fs';
import path from 'node:path';
import vm from 'node:vm';
import { fileURLToPath } from 'node:url';
import { isDeepStrictEqual } from 'node:util';
import { createPlaceSearch } from '../web/src/places/placeSearch.js';
import { searchOfflineCitiesFullScan } from '../web/src/places/searchReference.js';
import { REFERENCE_COMMIT, importAtCommit } from './helpers/referenceCommit.mjs';

const runs = Math.max(1, Number(process.argv[2]) || 7);
const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..');
const QUERIES = [
  'Paris', 'Silsbee TX', 'sa', 'san', 'st', 'la paz bolivia', 'Kansas City Missouri', 'Richmond British Columbia Canada',
  'Sant Julià de Lòria', 'Springfield, Illinois', 'New York, NY, United States', 'zzz', 'muenchen',
];

/** CPU milliseconds (user + system) and the search of one whole build. */
function build(create, records) {
  const before = process.cpuUsage();
  const search = create(records);
  search.buildFor();
  const used = process.cpuUsage(before);
  return { ms: (used.user + used.system) / 1000, search };
}

const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];

const ctx = { window: {} };
vm.runInNewContext(readFileSync(path.join(root, 'build', 'static', 'cities.js'), 'utf8'), ctx);
const records = ctx.window.ORVEX_CITY_DATA.records;
const loaded = await importAtCommit('places/placeSearch.js');
const reference = loaded && { createPlaceSearch: loaded.module.createPlaceSearch };
if (!reference) console.log(`placeIndex: reference commit ${REFERENCE_COMMIT} not available; timing the current build alone`);
try {
  const now = [];
  const before = [];
  let current = null;
  let old = null;
  const WARM_UP = 2;
  for (let i = 0; i < runs + WARM_UP; i += 1) {
    // The first rounds of each only warm up the engine.
    const a = build(createPlaceSearch, records);
    if (i >= WARM_UP) now.push(a.ms);
    current = a.search;
    if (reference) {
      const b = build(reference.createPlaceSearch, records);
      if (i >= WARM_UP) before.push(b.ms);
      old = b.search;
    }
  }
  const sameAsScan = QUERIES.every((q) => isDeepStrictEqual(current.search(q), searchOfflineCitiesFullScan(records, q)));
  const sameAsBefore = old ? QUERIES.every((q) => isDeepStrictEqual(current.search(q), old.search(q))) : null;
  let line = `placeIndex/${records.length}places\tbuild CPU median ${median(now).toFixed(0)} ms (min ${Math.min(...now).toFixed(0)}, ${runs} runs)`;
  if (reference) {
    line +=
      `\treference ${REFERENCE_COMMIT}: median ${median(before).toFixed(0)} ms (min ${Math.min(...before).toFixed(0)})` +
      `\tratio ${(median(now) / median(before)).toFixed(2)} of the medians, ${(Math.min(...now) / Math.min(...before)).toFixed(2)} of the minimums (target about 0.5)`;
  }
  console.log(line);
  console.log(
    `placeIndex: ${QUERIES.length} searches ${sameAsScan ? 'identical to' : 'DIFFER from'} the full scan` +
      (reference ? `, ${sameAsBefore ? 'identical to' : 'DIFFER from'} the reference index` : ''),
  );
  if (!sameAsScan || sameAsBefore === false) process.exitCode = 1;
} finally {
  loaded?.cleanup();
}
