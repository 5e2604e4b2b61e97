// Times the full band analysis the Calculate button runs: both paths ("Compare both") on every band at
// the analysis instant, plus the four-season outlook, for 1, 3 and 10 station antennas that each cover
// all 11 bands. Prints the median and the fastest time per run.
// Usage: node bench/model.bench.mjs [runs]   (default 500)
import { BAND_ORDER } from '../web/src/core/bands.js';
import { computeAnalysis } from '../web/src/model/index.js';
import { benchAntennas } from './helpers/benchAntennas.mjs';

const RUNS = Number(process.argv[2]) || 500;
const antennas = benchAntennas(10);
const inputs = (count) => ({
  origin: { latitude: 30.5, longitude: -97 },
  destination: { latitude: 48.5, longitude: 11 },
  antennas: antennas.slice(0, count),
  settings: { path_mode: 'Compare both' },
  terrainProfile: { name: 'profile.csv', text: 'miles,feet\n0.5,900\n1,1200\n2,1500\n' },
});
const solar = { f107: 150, kp: 3, ap: 12, source: 'NOAA SWPC observed data', forecast: false };
const instant = new Date(Date.UTC(2025, 5, 21, 15));

for (const count of [1, 3, 10]) {
  const args = inputs(count);
  let results = 0;
  for (let i = 0; i < 100; i++) results = computeAnalysis(instant, 'SSB', solar, 'Compare both', args).results.length; // warm-up
  const times = [];
  for (let i = 0; i < RUNS; i++) {
    const start = process.hrtime.bigint();
    computeAnalysis(instant, 'SSB', solar, 'Compare both', args);
    times.push(Number(process.hrtime.bigint() - start) / 1e6);
  }
  times.sort((a, b) => a - b);
  const median = times[Math.floor(times.length / 2)];
  console.log(
    `fullAnalysis/${count}antennas/${BAND_ORDER.length}bands/bothPaths+seasonal\tmedian ${median.toFixed(3)} ms/run\t` +
      `min ${times[0].toFixed(3)} ms\t(${results} results, ${RUNS} runs)`,
  );
}
