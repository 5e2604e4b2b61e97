// When the page becomes usable, against what the place database alone costs. In headless Chromium,
// with the real host serving the page (median of several runs each):
//   1. a bare page that loads only cities.js (from the same host): navigation start → the script has run;
//   2. the application page from the host: navigation start → status "Ready.", → the load event (when
//      the native window shows the page), → place database in memory (its "lumivar-place-data" mark),
//      → place index complete ("lumivar-place-index" mark).
// Prints each figure beside the bare page's: "Ready." at most 0.3 of it, the database no later than
// 1.1 times it, and the index within 600 ms of the database.
// Usage: node bench/pageStartup.bench.mjs [runs]   (default 7)
import { createServer } from 'node:http';
import { startTestHost, launchBrowser } from '../web/test/e2e/helpers/browser.mjs';

const runs = Math.max(1, Number(process.argv[2]) || 7);

// The moment the status line first reads "Ready.", seen by an observer set up before the page's script.
const WATCH_READY = () => {
  document.addEventListener('DOMContentLoaded', () => {
    const status = document.getElementById('statusText');
    const look = () => {
      if (window.readyMs === undefined && status?.textContent === 'Ready.') window.readyMs = performance.now();
    };
    if (status) new MutationObserver(look).observe(status, { childList: true, characterData: true, subtree: true });
    look();
  });
};

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
}

const server = await startTestHost();
const bare = createServer((req, res) => {
  res.writeHead(200, { 'Content-Type': 'text/html; charset=utf-8', 'Cache-Control': 'no-store' });
  res.end(`<!doctype html><meta charset="utf-8"><title>cities.js alone</title>
<script src="${server.base}/cities.js"></script>
<script>window.databaseReadyMs = performance.now();</script>`);
});
await new Promise((resolve) => bare.listen(0, '127.0.0.1', resolve));
const bareUrl = `http://127.0.0.1:${bare.address().port}/`;
const browser = await launchBrowser();

try {
  const bareTimes = [];
  const app = [];
  for (let i = 0; i < runs; i += 1) {
    // Alternate the two pages, so a busy moment on the machine falls on both alike.
    let tab = await browser.newPage();
    await tab.goto(bareUrl, { waitUntil: 'load', timeout: 60000 });
    bareTimes.push(await tab.evaluate(() => window.databaseReadyMs));
    await tab.close();

    tab = await browser.newPage();
    await tab.addInitScript(WATCH_READY);
    await tab.goto(server.url, { waitUntil: 'commit', timeout: 60000 });
    await tab.waitForFunction(() => performance.getEntriesByName('lumivar-place-index').length > 0, null, { timeout: 60000 });
    app.push(
      await tab.evaluate(() => {
        const data = performance.getEntriesByName('lumivar-place-data')[0];
        const index = performance.getEntriesByName('lumivar-place-index')[0];
        return {
          ready: window.readyMs, load: performance.getEntriesByType('navigation')[0].loadEventStart,
          data: data.startTime, index: index.startTime, records: data.detail.records,
          buildMs: index.detail.buildMs, longestMs: index.detail.longestTurnMs,
        };
      }),
    );
    await tab.close();
  }
  const reference = median(bareTimes);
  const of = (key) => median(app.map((a) => a[key]));
  const indexAfterData = median(app.map((a) => a.index - a.data));
  console.log(`pageStartup: ${app[0].records} places, ${runs} runs each, medians; reference: bare page with cities.js alone ${reference.toFixed(0)} ms`);
  console.log(`pageStartup/ready\tnavigation → "Ready." ${of('ready').toFixed(0)} ms\tratio ${(of('ready') / reference).toFixed(2)} of the bare page (target ≤ 0.3)`);
  console.log(`pageStartup/load\tnavigation → load event ${of('load').toFixed(0)} ms\tratio ${(of('load') / reference).toFixed(2)}`);
  console.log(`pageStartup/placeData\tnavigation → place database ready ${of('data').toFixed(0)} ms\tratio ${(of('data') / reference).toFixed(2)} (target ≤ 1.1)`);
  console.log(
    `pageStartup/placeIndex\tplace database → index complete ${indexAfterData.toFixed(0)} ms (target ≤ 600 ms)\t` +
      `${of('buildMs').toFixed(0)} ms of building in turns, the longest ${of('longestMs').toFixed(0)} ms`,
  );
} finally {
  await browser.close();
  bare.close();
  await server.stop();
}
