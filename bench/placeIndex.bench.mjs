// CPU of building the offline place index over the real database (build/static/places.bin, about
// 141,000 places) in Node: the whole index in one go, and its record details (identity, population
// bonus, qualifier numbers) with it, exactly as the page builds it in its background turns. Beside it,
// in the same run and alternating with it, the same build by the code before the work on its cost
// (commit a0bab92, taken from git into a temporary folder), with a check that both indexes answer a
// set of searches the same and that those answers equal the plain full scan.
//
// The page builds its index once, with its code not yet optimised, so each build runs in a fresh Node
// process of its own (repeated builds in one process measure something else: every build's garbage
// makes the engine throw away and recompile the previous build's optimised code). Two figures per
// build: the main thread's CPU, which is what holds up the page (its turns), read from the kernel's
// per-thread account; and the CPU of the whole process, which adds the engine's background compiler
// and garbage collector.
// Usage: node bench/placeIndex.bench.mjs [runs]   (default 7)
import { execFileSync } from 'node:child_process';
import { readFileSync } from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { isDeepStrictEqual } from 'node:util';
import { createPlaceSearch } from '../web/src/places/placeSearch.js';
import { searchOfflineCitiesFullScan } from '../web/src/places/searchReference.js';
import { REFERENCE_COMMIT, importAtCommit } from './helpers/referenceCommit.mjs';
import { decodePlaceDatabase } from '../web/src/places/placeFormat.js';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..');
const QUERIES = [
  'Paris', 'Silsbee TX', 'sa', 'san', 'st', 'la paz bolivia', 'Kansas City Missouri', 'Richmond British Columbia Canada',
  'Sant Julià de Lòria', 'Springfield, Illinois', 'New York, NY, United States', 'zzz', 'muenchen',
];

const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];

function loadRecords() {
  return decodePlaceDatabase(readFileSync(path.join(root, 'build', 'static', 'places.bin'))).records;
}

/** CPU milliseconds this process's main thread has run, or null where the kernel does not say. */
function mainThreadMs() {
  try {
    return Number(readFileSync(`/proc/${process.pid}/task/${process.pid}/schedstat`, 'utf8').split(' ')[0]) / 1e6;
  } catch {
    return null;
  }
}

/** One cold build in this process (`which` is "current" or "reference"); prints its figures as JSON. */
async function child(which) {
  const records = loadRecords();
  const loaded = which === 'reference' ? await importAtCommit('places/placeSearch.js') : null;
  const create = loaded ? loaded.module.createPlaceSearch : createPlaceSearch;
  try {
    // Let the collector finish with the database's own garbage before the clock starts.
    await new Promise((resolve) => setTimeout(resolve, 200));
    const main0 = mainThreadMs();
    const cpu0 = process.cpuUsage();
    const t0 = performance.now();
    create(records).buildFor();
    const wall = performance.now() - t0;
    const cpu = process.cpuUsage(cpu0);
    const main1 = mainThreadMs();
    console.log(JSON.stringify({ main: main0 === null ? null : main1 - main0, all: (cpu.user + cpu.system) / 1000, wall }));
  } finally {
    loaded?.cleanup();
  }
}

function runChild(which) {
  const out = execFileSync(process.execPath, [fileURLToPath(import.meta.url), '--child', which], { encoding: 'utf8' });
  return JSON.parse(out.trim().split('\n').pop());
}

async function parent(runs) {
  const records = loadRecords();
  const loaded = await importAtCommit('places/placeSearch.js');
  if (!loaded) console.log(`placeIndex: reference commit ${REFERENCE_COMMIT} not available; timing the current build alone`);
  try {
    const subjects = [{ which: 'current', runs: [] }];
    if (loaded) subjects.push({ which: 'reference', runs: [] });
    for (let i = 0; i < runs; i += 1) for (const s of subjects) s.runs.push(runChild(s.which));

    const of = (s, key) => median(s.runs.map((r) => r[key]));
    const [now, before] = subjects;
    const hasMain = now.runs.every((r) => r.main !== null);
    const figures = (s) =>
      (hasMain ? `main thread ${of(s, 'main').toFixed(0)} ms, ` : '') +
      `all threads ${of(s, 'all').toFixed(0)} ms, wall ${of(s, 'wall').toFixed(0)} ms`;
    let line = `placeIndex/${records.length}places\tone cold build per process, medians of ${runs}: ${figures(now)}`;
    if (before) {
      line += `\treference ${REFERENCE_COMMIT}: ${figures(before)}\tratio ` +
        (hasMain ? `${(of(now, 'main') / of(before, 'main')).toFixed(2)} on the main thread (target about 0.5), ` : '') +
        `${(of(now, 'all') / of(before, 'all')).toFixed(2)} over all threads`;
    }
    console.log(line);

    const current = createPlaceSearch(records);
    current.buildFor();
    const old = loaded ? loaded.module.createPlaceSearch(records) : null;
    old?.buildFor();
    const sameAsScan = QUERIES.every((q) => isDeepStrictEqual(current.search(q), searchOfflineCitiesFullScan(records, q)));
    const sameAsBefore = old ? QUERIES.every((q) => isDeepStrictEqual(current.search(q), old.search(q))) : null;
    console.log(
      `placeIndex: ${QUERIES.length} searches ${sameAsScan ? 'identical to' : 'DIFFER from'} the full scan` +
        (old ? `, ${sameAsBefore ? 'identical to' : 'DIFFER from'} the reference index` : ''),
    );
    if (!sameAsScan || sameAsBefore === false) process.exitCode = 1;
  } finally {
    loaded?.cleanup();
  }
}

if (process.argv[2] === '--child') await child(process.argv[3]);
else await parent(Math.max(1, Number(process.argv[2]) || 7));
