// Page-load cost of the offline place database: time from navigation start until the page's script
// after cities.js sees ORVEX_CITY_DATA, in headless Chromium, served from a loopback HTTP server.
// Usage: node bench/cityLoad.bench.mjs [path/to/cities.js] [runs]
import { chromium } from 'playwright-core';
import { createServer } from 'node:http';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { referenceCitiesScript } from './helpers/referenceCities.mjs';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..');
const file = path.resolve(process.argv[2] || referenceCitiesScript());
const runs = Math.max(1, Number(process.argv[3]) || 7);

const script = readFileSync(file);
const page = `<!doctype html><meta charset="utf-8"><title>city load</title>
<script src="cities.js"></script>
<script>
  const d = window.ORVEX_CITY_DATA;
  window.cityLoad = { ms: performance.now(), records: d && Array.isArray(d.records) ? d.records.length : -1 };
</script>`;

const server = createServer((req, res) => {
  if (req.url === '/cities.js') {
    res.writeHead(200, { 'Content-Type': 'text/javascript; charset=utf-8', 'Cache-Control': 'no-store' });
    res.end(script);
  } else {
    res.writeHead(200, { 'Content-Type': 'text/html; charset=utf-8', 'Cache-Control': 'no-store' });
    res.end(page);
  }
});
await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
const url = `http://127.0.0.1:${server.address().port}/`;

const profile = mkdtempSync(path.join(os.tmpdir(), 'lumivar-bench-'));
const context = await chromium.launchPersistentContext(profile, {
  executablePath: '/usr/bin/chromium',
  headless: true,
  args: [
    '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
    '--disable-background-networking', '--disable-component-update', '--disable-sync',
  ],
});

const times = [];
let records = -1;
try {
  for (let i = 0; i < runs; i += 1) {
    // Every reply is no-store, so no run reuses the last one's download or compiled script.
    const tab = await context.newPage();
    await tab.goto(url, { waitUntil: 'load', timeout: 60000 });
    const result = await tab.evaluate(() => window.cityLoad);
    times.push(result.ms);
    records = result.records;
    await tab.close();
  }
} finally {
  await context.close();
  server.close();
  rmSync(profile, { recursive: true, force: true });
}

times.sort((a, b) => a - b);
const median = times[Math.floor(times.length / 2)];
const mb = (script.length / 1e6).toFixed(1);
console.log(`cityLoad: ${path.relative(root, file) || file}: ${mb} MB, ${records} records`);
console.log(
  `cityLoad: navigation start → database ready: median ${median.toFixed(0)} ms ` +
    `(min ${times[0].toFixed(0)}, max ${times[times.length - 1].toFixed(0)}, ${runs} runs)`,
);
