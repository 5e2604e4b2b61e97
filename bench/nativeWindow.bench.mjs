// The native operator window (WebKitGTK) under a private X display, from the start of the process:
//   shown:      → the window is shown (its "window shown" log line; an earlier build without that line
//               logs "navigation completed successfully" as it shows the window);
//   placeData:  the place database in the page's memory (its "lumivar-place-data" mark, read through
//               WebKit's inspector), from the page's navigation start, as the page itself counts time.
// Beside them, in the same rounds and with the same program: an empty page in the window (shown), and
// a bare page that loads only the script form the place database had before (cities.js, 24 MB, from
// that commit's generator) → the script has run. Targets: shown at most 1.3 times the empty page; the
// place database at most 0.25 times the bare page.
// With LUMIVAR_REFERENCE_BINARY set to another build of the host (for example main's, kept in /tmp),
// that build's window onto its own page runs in the same rounds too.
// Usage: [LUMIVAR_REFERENCE_BINARY=/path/to/lumivar] node bench/nativeWindow.bench.mjs [rounds=5]
import { createServer } from 'node:http';
import { readFileSync } from 'node:fs';
import { makeHome, freePort, startHost, hostBinary } from '../host/tests/helpers/host.mjs';
import { startXvfb } from '../host/tests/helpers/xvfb.mjs';
import { inspectorEnv, inspectableDocuments, evaluateIn } from '../host/tests/helpers/inspector.mjs';
import { referenceCitiesScript } from './helpers/referenceCities.mjs';

const rounds = Math.max(1, Number(process.argv[2]) || 5);
const REFERENCE_BINARY = process.env.LUMIVAR_REFERENCE_BINARY || '';
const SHOWN = /native WebView2 window shown: |native WebView2 navigation completed successfully: /;
const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

const cities = readFileSync(referenceCitiesScript());
const pages = createServer((req, res) => {
  if (req.url === '/cities.js') {
    res.writeHead(200, { 'Content-Type': 'text/javascript; charset=utf-8', 'Cache-Control': 'no-store' });
    res.end(cities);
  } else if (req.url.startsWith('/bare')) {
    res.writeHead(200, { 'Content-Type': 'text/html; charset=utf-8', 'Cache-Control': 'no-store' });
    res.end('<!doctype html><meta charset="utf-8"><title>bare</title><script src="/cities.js"></script>' +
      '<script>window.placeDataMs = performance.now();</script>');
  } else {
    res.writeHead(200, { 'Content-Type': 'text/html; charset=utf-8', 'Cache-Control': 'no-store' });
    res.end('<!doctype html><meta charset="utf-8"><title>empty</title>');
  }
});
await new Promise((resolve) => pages.listen(0, '127.0.0.1', resolve));
const base = `http://127.0.0.1:${pages.address().port}`;

// The application page's mark, or the bare page's own figure: ms from the page's navigation start.
const PLACE_DATA_MS = `(() => {
  if (window.placeDataMs) return window.placeDataMs;
  const mark = performance.getEntriesByName('lumivar-place-data')[0];
  return mark ? mark.startTime : null;
})()`;

/**
 * One start of a program in the native window: {shown} in ms from the spawn and {placeData} in ms from
 * the page's navigation start (only when asked for). `url` replaces the program's own page.
 */
async function startOnce(xvfb, { binary = hostBinary, url = '', placeData = false }) {
  const home = makeHome();
  home.writeConfig({ port: await freePort() });
  const inspector = await freePort();
  const env = { DISPLAY: xvfb.display, ...(placeData ? inspectorEnv(inspector) : {}), ...(url ? { LUMIVAR_TEST_WINDOW_URL: url } : {}) };
  const t0 = Date.now();
  const host = startHost(home, { browserMode: 'webview2', binary, env });
  try {
    let shown = null;
    const limit = t0 + 60000;
    while (shown === null && Date.now() < limit) {
      if (SHOWN.test(home.readLog())) shown = Date.now() - t0;
      else await sleep(5);
    }
    let data = null;
    while (placeData && data === null && Date.now() < limit) {
      const [doc] = await inspectableDocuments(inspector);
      const ms = doc ? await evaluateIn(inspector, doc, PLACE_DATA_MS).catch(() => null) : null;
      if (ms) data = Math.round(ms);
      else await sleep(100);
    }
    return { shown, placeData: data };
  } finally {
    await host.stop();
    home.cleanup();
  }
}

const subjects = [
  { name: 'empty page', run: (x) => startOnce(x, { url: `${base}/empty` }) },
  { name: 'bare cities.js page', run: (x) => startOnce(x, { url: `${base}/bare`, placeData: true }) },
  { name: 'Lumivar', run: (x) => startOnce(x, { placeData: true }) },
];
if (REFERENCE_BINARY) subjects.push({ name: `Lumivar [reference ${REFERENCE_BINARY}]`, run: (x) => startOnce(x, { binary: REFERENCE_BINARY, placeData: true }) });

const xvfb = await startXvfb();
try {
  const figures = subjects.map(() => []);
  for (let r = 0; r < rounds; r++) {
    // Interleaved, so a busy moment of the machine falls on every subject alike.
    for (const [k, s] of subjects.entries()) {
      figures[k].push(await s.run(xvfb));
      if (process.env.LUMIVAR_BENCH_VERBOSE) console.error(`round ${r + 1} ${s.name}: ${JSON.stringify(figures[k].at(-1))}`);
    }
  }
  const of = (k, key) => median(figures[k].map((f) => f[key]));
  const spread = (k, key) => `(runs ${Math.min(...figures[k].map((f) => f[key]))}–${Math.max(...figures[k].map((f) => f[key]))})`;
  const empty = of(0, 'shown');
  const bare = of(1, 'placeData');
  console.log(`nativeWindow: ${rounds} rounds, medians from process start; empty page shown ${empty} ms ${spread(0, 'shown')}; bare cities.js page: script run ${bare} ms after its navigation start ${spread(1, 'placeData')}`);
  for (let k = 2; k < subjects.length; k++) {
    console.log(`BM_native_window_shown/${subjects[k].name}\t${of(k, 'shown')} ms ${spread(k, 'shown')}\tratio ${(of(k, 'shown') / empty).toFixed(2)} of the empty page (target ≤ 1.3)`);
    console.log(`BM_native_place_data/${subjects[k].name}\t${of(k, 'placeData')} ms ${spread(k, 'placeData')}\tratio ${(of(k, 'placeData') / bare).toFixed(2)} of the bare page (target ≤ 0.25)`);
  }
} finally {
  await xvfb.stop();
  pages.close();
}
