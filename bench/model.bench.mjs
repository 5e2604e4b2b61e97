// Times the full band analysis the Calculate button runs: both paths ("Compare both") on every band at
// the analysis instant, plus the four-season outlook, for 1, 3, 10 and 30 station antennas that each
// cover all 11 bands. Beside each figure it times, in the same run and interleaved with it, the model
// as it stood before the work on its speed (commit a0bab92) and just before the path's MUF gated the
// scores (commit f8f56ed), each taken from git into a temporary folder, and checks that the model with
// the gate switched off gives the same results as both to the last digit and character.
// Usage: node bench/model.bench.mjs [runs]   (default 400)
import { isDeepStrictEqual } from 'node:util';
import { BAND_ORDER } from '../web/src/core/bands.js';
import { computeAnalysis } from '../web/src/model/index.js';
import { benchAntennas } from './helpers/benchAntennas.mjs';
import { REFERENCE_COMMIT, importAtCommit } from './helpers/referenceCommit.mjs';

// The last commit before the path's MUF entered the scores.
const BEFORE_MUF_COMMIT = 'f8f56ed';

const RUNS = Number(process.argv[2]) || 400;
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

/** A whole analysis as plain data: every field of every result and outlook row but the MUF's own. */
function plain({ results, seasonal }) {
  const rows = (list) =>
    list.map((r) => {
      const row = { ...r };
      delete row.muf_mhz;
      delete row.band_open;
      return row;
    });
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

const loaded = await importAtCommit('model/index.js');
const reference = loaded && { computeAnalysis: loaded.module.computeAnalysis };
if (!reference) console.log(`model: reference commit ${REFERENCE_COMMIT} not available; timing the current model alone`);
const loadedBeforeMuf = await importAtCommit('model/index.js', BEFORE_MUF_COMMIT);
const beforeMuf = loadedBeforeMuf && { computeAnalysis: loadedBeforeMuf.module.computeAnalysis };
if (!beforeMuf) console.log(`model: commit ${BEFORE_MUF_COMMIT} not available; no figure without the MUF gate`);
try {
  for (const count of [1, 3, 10, 30]) {
    const args = inputs(count);
    const current = computeAnalysis(instant, 'SSB', solar, 'Compare both', args);
    const ungated = plain(computeAnalysis(instant, 'SSB', solar, 'Compare both', { ...args, mufGate: false }));
    const sameAs = (model) => (model ? isDeepStrictEqual(ungated, plain(model.computeAnalysis(instant, 'SSB', solar, 'Compare both', args))) : null);
    const same = sameAs(reference);
    const sameBeforeMuf = sameAs(beforeMuf);
    for (let i = 0; i < 100; i++) {
      computeAnalysis(instant, 'SSB', solar, 'Compare both', args);
      reference?.computeAnalysis(instant, 'SSB', solar, 'Compare both', args);
      beforeMuf?.computeAnalysis(instant, 'SSB', solar, 'Compare both', args);
    }
    // Interleaved, so a busy moment on the machine falls on all alike.
    const now = [];
    const before = [];
    const noGate = [];
    for (let i = 0; i < RUNS; i++) {
      now.push(time(computeAnalysis, args));
      if (reference) before.push(time(reference.computeAnalysis, args));
      if (beforeMuf) noGate.push(time(beforeMuf.computeAnalysis, args));
    }
    const name = `fullAnalysis/${count}antennas/${BAND_ORDER.length}bands/bothPaths+seasonal`;
    let line = `${name}\tmedian ${median(now).toFixed(3)} ms/run\tmin ${Math.min(...now).toFixed(3)} ms\t(${current.results.length} results, ${RUNS} runs)`;
    if (reference) {
      line +=
        `\treference ${REFERENCE_COMMIT}: median ${median(before).toFixed(3)} ms\tratio ${(median(now) / median(before)).toFixed(2)}` +
        `\t${same ? 'same results' : 'RESULTS DIFFER'}`;
      if (!same) process.exitCode = 1;
    }
    if (beforeMuf) {
      line +=
        `\twithout MUF gate ${BEFORE_MUF_COMMIT}: median ${median(noGate).toFixed(3)} ms\tratio ${(median(now) / median(noGate)).toFixed(2)}` +
        `\t${sameBeforeMuf ? 'same results' : 'RESULTS DIFFER'}`;
      if (!sameBeforeMuf) process.exitCode = 1;
    }
    console.log(line);
  }
  console.log('model: targets: 3 antennas at most 2 ms and at most 0.5 of the reference; 30 antennas under 10 ms; with the MUF gate at most 1.5 × the model without it');
} finally {
  loaded?.cleanup();
  loadedBeforeMuf?.cleanup();
}
