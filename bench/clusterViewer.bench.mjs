// Times the cluster viewer's redraw in Chromium at 1440×900 against the real host.
//   BM_cluster_viewer_render/1000spots: one redraw of the viewer holding 1,000 spots (badge, fields,
//     filtering, the table's rows around the view with ages and classes, the selected spot, the
//     console), started by an edit of the text filter and timed up to the finished layout. Target < 50 ms.
//   BM_reference_table_innerHTML/1000rows: the same-run reference: all 1,000 rows as nine plain cells
//     put into the same table body with one innerHTML, up to the finished layout (what drawing every
//     row would cost at the least).
// The spots come in one status reply of 1,000 "dxcluster" spot events (the host's own window holds 100
// events; the page keeps what it has seen, so a long session fills the list the same way).
// Usage: node bench/clusterViewer.bench.mjs [runs=21]
import { startTestHost, launchBrowser, waitForStartup } from '../web/test/e2e/helpers/browser.mjs';
import { statusWithSpots } from '../web/test/e2e/helpers/clusterStatus.mjs';

const RUNS = Number(process.argv[2]) || 21;
const SPOTS = 1000;
const sorted = (xs) => [...xs].sort((a, b) => a - b);
const median = (xs) => sorted(xs)[Math.floor(xs.length / 2)];

const server = await startTestHost();
const browser = await launchBrowser({ viewport: { width: 1440, height: 900 } });
try {
  const page = await browser.newPage();
  const reply = JSON.stringify(statusWithSpots(SPOTS, Date.now()));
  await page.route('**/api/status', (route) => route.fulfill({ status: 200, contentType: 'application/json', body: reply }));
  await page.goto(server.url);
  await waitForStartup(page);
  await page.click('.tabbar .tab[data-tab="cluster"]');
  await page.waitForFunction((n) => document.getElementById('clusterSpotCount').textContent === `${n} spots`, SPOTS, { timeout: 30000 });

  const timeRender = () =>
    page.evaluate(() => {
      const filter = document.getElementById('clusterFilterText');
      filter.value = filter.value === '' ? ' ' : '';
      const t0 = performance.now();
      filter.dispatchEvent(new Event('input', { bubbles: true }));
      void document.getElementById('clusterSpotsWrap').offsetHeight;
      return performance.now() - t0;
    });
  const timeReference = () =>
    page.evaluate(() => {
      const body = document.getElementById('clusterSpotsBody');
      let html = '';
      for (let i = 0; i < 1000; i++) {
        html += `<tr><td>12:34</td><td>3m</td><td>14074.0 kHz</td><td>20 m</td><td>K${i}ABC</td><td>W3LPL</td><td>Digital</td><td>FT8 -12 dB</td><td>New</td></tr>`;
      }
      const t0 = performance.now();
      body.innerHTML = html;
      void document.getElementById('clusterSpotsWrap').offsetHeight;
      return performance.now() - t0;
    });

  for (let i = 0; i < 3; i++) await timeRender(); // warm-up
  const renders = [];
  const references = [];
  // The reference leaves 1,000 rows behind; the viewer's own redraw after it is not counted.
  for (let i = 0; i < RUNS; i++) {
    references.push(await timeReference());
    await timeRender();
  }
  for (let i = 0; i < RUNS; i++) renders.push(await timeRender());
  const drawn = await page.$$eval('#clusterSpotsBody tr[data-id]', (trs) => trs.length);
  console.log(
    `BM_cluster_viewer_render/${SPOTS}spots\tmedian ${median(renders).toFixed(2)} ms\tmax ${Math.max(...renders).toFixed(2)} ms\t` +
      `(${drawn} rows drawn around the view, ${RUNS} runs, target < 50 ms)`,
  );
  console.log(`BM_reference_table_innerHTML/1000rows\tmedian ${median(references).toFixed(2)} ms\tmax ${Math.max(...references).toFixed(2)} ms\t(same run, same table)`);
  if (page.errors.length) console.error(`page errors:\n${page.errors.join('\n')}`);
} finally {
  await browser.close();
  await server.stop();
}
