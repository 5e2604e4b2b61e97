// Times the full band analysis the Calculate button runs: both paths ("Compare both") on every band at
// the analysis instant, plus the four-season outlook, for 1, 3, 10 and 30 station antennas that each
// cover all 11 bands. Beside each figure it times, in the same run and interleaved with it, the model
// as it stood before the work on its speed (commit a0bab92, taken from git into a temporary folder), and
// checks that both give the same results to the last digit and character.
// Usage: node bench/model.bench.mjs [runs]   (default 400)
import { execFileSync } from 'node:child_process';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';
import { isDeepStrictEqual } from 'node:util';
import { BAND_ORDER } from '../web/src/core/bands.js';
import { computeAnalysis } from '../web/src/model/index.js';
import { benchAntennas } from './helpers/benchAntennas.mjs';

const REFERENCE_COMMIT = 'a0bab92';
const RUNS = Number(process.argv[2]) || 400;
const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..');
const antennas = benchAntennas(30);
const inputs = (count) => ({
  origin: { latitude: 30.5, longitude: -97 },
  destination: { latitude: 48.5, longitude: 11 },
  antennas: antennas.slice(0, count),
  settings: { path_mode: 'Compare both' },
  terrainProfile: { name: 'profile.csv', text: 'miles,feet\n0.5,900\n1,1200\n2,1500\n' },
});
const solar = { f107: 150, kp: 3, ap: 12, source: 'NOAA SWPC observed data', forecast: false };
const instant = new Date(Date.UTC(2025, 5, 21, 15));

/** The reference model's computeAnalysis, or null when the commit is not in this clone. */
async function referenceModel() {
  const dir = mkdtempSync(path.join(os.tmpdir(), 'lumivar-model-ref-'));
  try {
    const archive = execFileSync('git', ['-C', root, 'archive', REFERENCE_COMMIT, 'web/src'], { stdio: ['ignore', 'pipe', 'ignore'] });
    execFileSync('tar', ['-x', '-C', dir], { input: archive });
    // The reference folder has no package.json of its own; mark its modules as ES modules.
    writeFileSync(path.join(dir, 'package.json'), '{"type":"module"}');
    const module = await import(pathToFileURL(path.join(dir, 'web/src/model/index.js')).href);
    return { computeAnalysis: module.computeAnalysis, dir };
  } catch {
    rmSync(dir, { recursive: true, force: true });
    return null;
  }
}

/** A whole analysis as plain data: every field of every result and outlook row. */
function plain({ results, seasonal }) {
  const rows = (list) => list.map((r) => ({ ...r }));
  return { results: rows(results), seasonal: Object.fromEntries(Object.entries(seasonal).map(([k, v]) => [k, rows(v)])) };
}

function median(times) {
  const sorted = [...times].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
}

function time(fn, args) {
  const start = process.hrtime.bigint();
  fn(instant, 'SSB', solar, 'Compare both', args);
  return Number(process.hrtime.bigint() - start) / 1e6;
}

const reference = await referenceModel();
if (!reference) console.log(`model: reference commit ${REFERENCE_COMMIT} not available; timing the current model alone`);
try {
  for (const count of [1, 3, 10, 30]) {
    const args = inputs(count);
    const current = computeAnalysis(instant, 'SSB', solar, 'Compare both', args);
    const same = reference ? isDeepStrictEqual(plain(current), plain(reference.computeAnalysis(instant, 'SSB', solar, 'Compare both', args))) : null;
    for (let i = 0; i < 100; i++) {
      computeAnalysis(instant, 'SSB', solar, 'Compare both', args);
      reference?.computeAnalysis(instant, 'SSB', solar, 'Compare both', args);
    }
    // Interleaved, so a busy moment on the machine falls on both alike.
    const now = [];
    const before = [];
    for (let i = 0; i < RUNS; i++) {
      now.push(time(computeAnalysis, args));
      if (reference) before.push(time(reference.computeAnalysis, args));
    }
    const name = `fullAnalysis/${count}antennas/${BAND_ORDER.length}bands/bothPaths+seasonal`;
    let line = `${name}\tmedian ${median(now).toFixed(3)} ms/run\tmin ${Math.min(...now).toFixed(3)} ms\t(${current.results.length} results, ${RUNS} runs)`;
    if (reference) {
      line +=
        `\treference ${REFERENCE_COMMIT}: median ${median(before).toFixed(3)} ms\tratio ${(median(now) / median(before)).toFixed(2)}` +
        `\t${same ? 'same results' : 'RESULTS DIFFER'}`;
      if (!same) process.exitCode = 1;
    }
    console.log(line);
  }
  console.log('model: targets: 3 antennas at most 2 ms and at most 0.5 of the reference; 30 antennas under 10 ms');
} finally {
  if (reference) rmSync(reference.dir, { recursive: true, force: true });
}
