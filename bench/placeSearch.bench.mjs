// Offline place search on the real database (the same places as build/static/places.bin, here in the former script form from helpers/referenceCities.mjs, about 141,000 records), in
// headless Chromium served from a loopback HTTP server:
//   1. page load: navigation start → ORVEX_CITY_DATA ready, on a bare page (median of several runs);
//   2. searchOfflineCities over 1,000 mixed queries made from real records (place names, "name,
//      division", "name country", misspellings, short prefixes): median, p99 and max of a first pass
//      and of the best of three passes, each result checked against the plain full scan.
// The application page's start-up and its index build in the page are measured by pageStartup.bench.mjs.
// Usage: node bench/placeSearch.bench.mjs [queries] [load runs]
import { chromium } from 'playwright-core';
import { build } from 'esbuild';
import { createServer } from 'node:http';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import vm from 'node:vm';
import { fileURLToPath } from 'node:url';
import { referenceCitiesScript } from './helpers/referenceCities.mjs';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..');
const staticDir = path.join(root, 'build', 'static');
const queryCount = Math.max(1, Number(process.argv[2]) || 1000);
const loadRuns = Math.max(1, Number(process.argv[3]) || 5);
const CHROMIUM_ARGS = [
  '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
  '--disable-background-networking', '--disable-component-update', '--disable-sync',
];

/** Deterministic scattered numbers in [0, 1) from a counter, so every run searches the same queries. */
function sequence() {
  let k = 0;
  return () => {
    k += 1;
    return Math.abs(Math.sin(k * 12.9898) * 43758.5453) % 1;
  };
}

/** Mixed queries an operator might type, made from real records (weighted toward larger places). */
function makeQueries(records, count) {
  const rnd = sequence();
  const pick = () => {
    // Half from any record, half from places of 50,000 or more, which operators name more often.
    for (;;) {
      const r = records[Math.floor(rnd() * records.length)];
      if (rnd() < 0.5 || r[8] >= 50000) return r;
    }
  };
  const misspell = (text) => {
    if (text.length < 4) return text;
    const k = 1 + Math.floor(rnd() * (text.length - 2));
    return rnd() < 0.5 ? text.slice(0, k) + text.slice(k + 1) : text.slice(0, k) + text[k + 1] + text[k] + text.slice(k + 2);
  };
  const kinds = [
    (r) => r[0],
    (r) => r[1],
    (r) => (r[4] ? `${r[0]}, ${r[4]}` : `${r[0]}, ${r[3]}`),
    (r) => `${r[1]}, ${r[5] || r[4]}, ${r[3]}`,
    (r) => `${r[1]} ${rnd() < 0.5 ? r[3] : r[2]}`,
    (r) => `${r[1]} ${r[4] || r[3]}`,
    (r) => misspell(r[1]),
    (r) => r[1].slice(0, 2 + Math.floor(rnd() * 3)),
  ];
  const out = [];
  for (let i = 0; i < count; i += 1) out.push(kinds[i % kinds.length](pick()));
  return out;
}

function median(sorted) {
  return sorted[Math.floor(sorted.length / 2)];
}
function quantile(sorted, q) {
  return sorted[Math.min(sorted.length - 1, Math.ceil(q * sorted.length) - 1)];
}

// The bare page takes its records from the script form of the database (the same places).
const citiesScript = readFileSync(referenceCitiesScript());
const ctx = { window: {} };
vm.runInNewContext(citiesScript.toString('utf8'), ctx);
const queries = makeQueries(ctx.window.ORVEX_CITY_DATA.records, queryCount);

// The search modules as one script for the measuring page.
const bundle = await build({
  stdin: {
    contents: `
      export { createPlaceSearch, searchOfflineCities, schedulePlaceIndexBuild } from './web/src/places/placeSearch.js';
      export { searchOfflineCitiesFullScan } from './web/src/places/searchReference.js';`,
    resolveDir: root,
    sourcefile: 'bench-entry.js',
  },
  bundle: true,
  format: 'iife',
  globalName: 'placeBench',
  write: false,
});
const benchScript = bundle.outputFiles[0].text;

const barePage = `<!doctype html><meta charset="utf-8"><title>place search</title>
<script src="cities.js"></script>
<script>window.databaseReadyMs = performance.now();</script>
<script src="bench.js"></script>`;

const server = createServer((req, res) => {
  const url = new URL(req.url, 'http://127.0.0.1');
  const send = (type, body, status = 200) => {
    res.writeHead(status, { 'Content-Type': type, 'Cache-Control': 'no-store' });
    res.end(body);
  };
  if (url.pathname === '/bare.html') return send('text/html; charset=utf-8', barePage);
  if (url.pathname === '/bench.js') return send('text/javascript; charset=utf-8', benchScript);
  if (url.pathname === '/cities.js') return send('text/javascript; charset=utf-8', citiesScript);
  if (url.pathname.startsWith('/api/')) return send('text/plain; charset=utf-8', '404 page not found\n', 404);
  const name = url.pathname === '/' ? 'index.html' : url.pathname.slice(1);
  const types = { html: 'text/html; charset=utf-8', js: 'text/javascript; charset=utf-8', css: 'text/css' };
  try {
    return send(types[name.split('.').pop()] || 'application/octet-stream', readFileSync(path.join(staticDir, path.basename(name))));
  } catch {
    return send('text/plain', 'not found', 404);
  }
});
await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
const base = `http://127.0.0.1:${server.address().port}`;

const profile = mkdtempSync(path.join(os.tmpdir(), 'lumivar-bench-'));
const context = await chromium.launchPersistentContext(profile, {
  executablePath: '/usr/bin/chromium',
  headless: true,
  args: CHROMIUM_ARGS,
});

try {
  // 1. Bare page: the database alone.
  const loads = [];
  for (let i = 0; i < loadRuns; i += 1) {
    const tab = await context.newPage();
    await tab.goto(`${base}/bare.html`, { waitUntil: 'load', timeout: 60000 });
    loads.push(await tab.evaluate(() => window.databaseReadyMs));
    await tab.close();
  }
  loads.sort((a, b) => a - b);

  // 2. Searches, each against the full scan.
  const tab = await context.newPage();
  await tab.goto(`${base}/bare.html`, { waitUntil: 'load', timeout: 60000 });
  const result = await tab.evaluate(async (list) => {
    const bench = window.placeBench;
    const records = window.ORVEX_CITY_DATA.records;
    const t0 = performance.now();
    bench.createPlaceSearch(records).buildFor();
    const buildMs = performance.now() - t0;
    // The page's own search, with its index built the way the application builds it.
    bench.schedulePlaceIndexBuild();
    while (performance.getEntriesByName('lumivar-place-index').length === 0) {
      await new Promise((resolve) => setTimeout(resolve, 20));
    }
    // Timed searches first, compared afterwards, so the full scan's garbage is not collected during
    // a timed search.
    const times = [];
    const results = [];
    for (const q of list) {
      const s0 = performance.now();
      results.push(bench.searchOfflineCities(q));
      times.push(performance.now() - s0);
    }
    // Two more passes; the best of three per query shows the search's own cost on a busy machine.
    const bestTimes = times.slice();
    for (let pass = 0; pass < 2; pass += 1) {
      list.forEach((q, k) => {
        const s0 = performance.now();
        bench.searchOfflineCities(q);
        bestTimes[k] = Math.min(bestTimes[k], performance.now() - s0);
      });
    }
    const mismatches = [];
    list.forEach((q, k) => {
      const fast = results[k];
      const plain = bench.searchOfflineCitiesFullScan(records, q);
      const same = fast.length === plain.length && fast.every((c, j) => c.record === plain[j].record && c.score === plain[j].score);
      if (!same) mismatches.push(q);
    });
    return { buildMs, times, bestTimes, mismatches };
  }, queries);
  await tab.close();

  const times = result.times.slice().sort((a, b) => a - b);
  const slowest = result.times
    .map((t, k) => [t, queries[k]])
    .sort((a, b) => b[0] - a[0])
    .slice(0, 5)
    .map(([t, q]) => `${JSON.stringify(q)} ${t.toFixed(1)} ms`);
  const mb = (citiesScript.length / 1e6).toFixed(1);
  const records = ctx.window.ORVEX_CITY_DATA.records.length;
  console.log(`placeSearch: cities.js ${mb} MB, ${records} records; ${queries.length} queries`);
  console.log(
    `placeSearch: navigation start → database ready: median ${median(loads).toFixed(0)} ms ` +
      `(min ${loads[0].toFixed(0)}, max ${loads[loads.length - 1].toFixed(0)}, ${loadRuns} runs; target 1500 ms)`,
  );
  console.log(`placeSearch: index build in one go: ${result.buildMs.toFixed(0)} ms`);
  console.log(
    `placeSearch: searchOfflineCities, first pass: median ${median(times).toFixed(2)} ms, p99 ${quantile(times, 0.99).toFixed(2)} ms, ` +
      `max ${times[times.length - 1].toFixed(2)} ms (targets: median 5 ms, p99 20 ms)`,
  );
  const best = result.bestTimes.slice().sort((a, b) => a - b);
  console.log(
    `placeSearch: searchOfflineCities, best of 3 per query: median ${median(best).toFixed(2)} ms, ` +
      `p99 ${quantile(best, 0.99).toFixed(2)} ms, max ${best[best.length - 1].toFixed(2)} ms`,
  );
  console.log(`placeSearch: slowest (first pass): ${slowest.join('; ')}`);
  console.log(
    result.mismatches.length === 0
      ? `placeSearch: all ${queries.length} results identical to the full scan`
      : `placeSearch: ${result.mismatches.length} results DIFFER from the full scan, e.g. ${JSON.stringify(result.mismatches.slice(0, 5))}`,
  );
  if (result.mismatches.length) process.exitCode = 1;
} finally {
  await context.close();
  server.close();
  rmSync(profile, { recursive: true, force: true });
}
