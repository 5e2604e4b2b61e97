// When the page becomes usable, against what the place database alone costs. In headless Chromium,
// with the real host serving the page (median of several runs each):
//   1. a bare page that loads only the script form the place database had before it became a binary file
//      (cities.js, 24 MB, made by that commit's generator: helpers/referenceCities.mjs), served from
//      loopback: navigation start → the script has run;
//   2. the application page from the host: navigation start → status "Ready.", → the load event (when
//      the native window shows the page), → place database in memory (its "lumivar-place-data" mark),
//      → place index complete ("lumivar-place-index" mark).
// Prints each figure beside the bare page's: "Ready." at most 0.3 of it, the database at most 0.25 of
// it, and the index within 600 ms of the database; and the size of places.bin against cities.js (at
// most 40 %).
// With LUMIVAR_REFERENCE_BINARY set to another build of the host (for example main's, kept in /tmp), the
// application page of that build starts too, interleaved run by run, and its figures follow against the
// same bare page.
// Usage: [LUMIVAR_REFERENCE_BINARY=/path/to/lumivar] node bench/pageStartup.bench.mjs [runs]   (default 7)
import { createServer } from 'node:http';
import { readFileSync } from 'node:fs';
import { referenceCitiesScript } from './helpers/referenceCities.mjs';
import { startTestHost, launchBrowser } from '../web/test/e2e/helpers/browser.mjs';
import { startHostBuild } from './helpers/hostBuild.mjs';

const runs = Math.max(1, Number(process.argv[2]) || 7);
const REFERENCE_BINARY = process.env.LUMIVAR_REFERENCE_BINARY || '';

// The moment the status line first reads "Ready.", seen by an observer set up before the page's script;
// and a console line once the place index is complete. The bench waits for that line rather than
// polling the page: a waitForFunction would compile Playwright's helper script on the page's main thread
// in the middle of its start-up (about 80 ms on a busy machine), which the bare page never pays.
const INDEX_DONE = 'lumivar-bench: place index complete';
const WATCH_READY = (indexDone) => {
  new PerformanceObserver((list, observer) => {
    if (!list.getEntriesByName('lumivar-place-index').length) return;
    observer.disconnect();
    console.debug(indexDone);
  }).observe({ type: 'mark' });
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

/** One start of the application page at `url`: its figures, read once the place index is complete. */
async function startApp(browser, url) {
  const tab = await browser.newPage();
  await tab.addInitScript(WATCH_READY, INDEX_DONE);
  const indexDone = tab.waitForEvent('console', { predicate: (msg) => msg.text() === INDEX_DONE, timeout: 60000 });
  await tab.goto(url, { waitUntil: 'commit', timeout: 60000 });
  await indexDone;
  const figures = await tab.evaluate(() => {
    const data = performance.getEntriesByName('lumivar-place-data')[0];
    const index = performance.getEntriesByName('lumivar-place-index')[0];
    return {
      ready: window.readyMs, load: performance.getEntriesByType('navigation')[0].loadEventStart,
      data: data.startTime, index: index.startTime, records: data.detail.records,
      buildMs: index.detail.buildMs, longestMs: index.detail.longestTurnMs,
    };
  });
  await tab.close();
  return figures;
}

const subjects = [{ label: 'this build', server: await startTestHost(), app: [] }];
if (REFERENCE_BINARY) subjects.push({ label: `reference ${REFERENCE_BINARY}`, server: await startHostBuild(REFERENCE_BINARY), app: [] });
const citiesScript = readFileSync(referenceCitiesScript());
const bare = createServer((req, res) => {
  if (req.url === '/cities.js') {
    res.writeHead(200, { 'Content-Type': 'text/javascript; charset=utf-8', 'Cache-Control': 'no-store' });
    res.end(citiesScript);
    return;
  }
  res.writeHead(200, { 'Content-Type': 'text/html; charset=utf-8', 'Cache-Control': 'no-store' });
  res.end(`<!doctype html><meta charset="utf-8"><title>cities.js alone</title>
<script src="cities.js"></script>
<script>window.databaseReadyMs = performance.now();</script>`);
});
await new Promise((resolve) => bare.listen(0, '127.0.0.1', resolve));
const bareUrl = `http://127.0.0.1:${bare.address().port}/`;
const browser = await launchBrowser();

try {
  const bareTimes = [];
  for (let i = 0; i < runs; i += 1) {
    // Alternate the pages, so a busy moment on the machine falls on all alike.
    const tab = await browser.newPage();
    await tab.goto(bareUrl, { waitUntil: 'load', timeout: 60000 });
    bareTimes.push(await tab.evaluate(() => window.databaseReadyMs));
    await tab.close();
    for (const s of subjects) s.app.push(await startApp(browser, s.server.url));
  }
  const reference = median(bareTimes);
  console.log(
    `pageStartup: ${subjects[0].app[0].records} places, ${runs} runs each, medians; ` +
      `reference: bare page with cities.js alone ${reference.toFixed(0)} ms`,
  );
  // The spread of the runs beside each median: times in ms, ratios against the bare page of the same round.
  const spread = (values, digits = 0) => `(runs ${Math.min(...values).toFixed(digits)}–${Math.max(...values).toFixed(digits)})`;
  console.log(`pageStartup/bare\tbare page ${reference.toFixed(0)} ms ${spread(bareTimes)}`);
  const placesBytes = (await (await fetch(`${subjects[0].server.base}/places.bin`)).arrayBuffer()).byteLength;
  console.log(
    `pageStartup/download\tplaces.bin ${(placesBytes / 1e6).toFixed(2)} MB against cities.js ${(citiesScript.length / 1e6).toFixed(2)} MB: ` +
      `${((100 * placesBytes) / citiesScript.length).toFixed(1)} % (target ≤ 40 %)`,
  );
  for (const { label, app } of subjects) {
    const of = (key) => median(app.map((a) => a[key]));
    const indexAfterData = median(app.map((a) => a.index - a.data));
    const tag = subjects.length > 1 ? ` [${label}]` : '';
    const ratios = (key) => spread(app.map((a, i) => a[key] / bareTimes[i]), 2);
    console.log(`pageStartup/ready\tnavigation → "Ready." ${of('ready').toFixed(0)} ms\tratio ${(of('ready') / reference).toFixed(2)} of the bare page (target ≤ 0.3) ${ratios('ready')}${tag}`);
    console.log(`pageStartup/load\tnavigation → load event ${of('load').toFixed(0)} ms\tratio ${(of('load') / reference).toFixed(2)} ${ratios('load')}${tag}`);
    console.log(`pageStartup/placeData\tnavigation → place database ready ${of('data').toFixed(0)} ms\tratio ${(of('data') / reference).toFixed(2)} (target ≤ 0.25) ${ratios('data')}${tag}`);
    console.log(
      `pageStartup/placeIndex\tplace database → index complete ${indexAfterData.toFixed(0)} ms (target ≤ 600 ms) ` +
        `${spread(app.map((a) => a.index - a.data))}\t` +
        `${of('buildMs').toFixed(0)} ms of building in turns, the longest ${of('longestMs').toFixed(0)} ms${tag}`,
    );
  }
  if (subjects.length > 1) {
    // The two builds side by side round by round (each round starts both within a second or two), which
    // cancels much of a busy machine's drift between rounds.
    const [own, other] = subjects.map((s) => s.app);
    const paired = (key) => median(own.map((a, i) => a[key] / other[i][key])).toFixed(2);
    console.log(
      `pageStartup/paired\tthis build against the reference, median of the rounds' ratios: ` +
        `"Ready." ${paired('ready')}, load event ${paired('load')}, place database ${paired('data')}`,
    );
  }
} finally {
  await browser.close();
  bare.close();
  for (const s of subjects) await s.server.stop();
}
