// Times the cluster viewer's redraw in Chromium at 1440×900 against the real host.
//   BM_cluster_viewer_render/1000spots: one redraw of the viewer holding 1,000 spots (badge, fields,
//     the 1,000-row table with ages and classes, the selected spot, the console), started by an edit of
//     the text filter and timed up to the finished layout. Target < 50 ms.
//   BM_reference_table_innerHTML/1000rows: the same-run reference: 1,000 rows of nine plain cells put
//     into the same table body with one innerHTML, up to the finished layout. The browser's own floor.
// The spots come in one status reply of 1,000 "dxcluster" spot events (the host's own window holds 100
// events; the page keeps what it has seen, so a long session fills the list the same way).
// Usage: node bench/clusterViewer.bench.mjs [runs=21]
import { startTestHost, launchBrowser, waitForStartup } from '../web/test/e2e/helpers/browser.mjs';

const RUNS = Number(process.argv[2]) || 21;
const SPOTS = 1000;
const sorted = (xs) => [...xs].sort((a, b) => a - b);
const median = (xs) => sorted(xs)[Math.floor(xs.length / 2)];

const BANDS = [['160', 1830], ['80', 3525], ['40', 7025], ['30', 10110], ['20', 14074], ['17', 18100], ['15', 21074], ['12', 24915], ['10', 28074], ['6', 50313]];
const COMMENTS = ['FT8 -12 dB', 'CW 22 WPM CQ', 'up 2', 'USB pileup', 'RTTY contest', '', 'JO90<ES>IL18 FT8', 'tnx qso 73'];

/** A status reply with `n` spot events spread over the last 19 minutes. */
function statusWithSpots(n, nowMs) {
  const events = [];
  for (let i = 0; i < n; i++) {
    const at = new Date(nowMs - Math.round((i / n) * 19 * 60000));
    const [band, khz] = BANDS[i % BANDS.length];
    const hhmm = at.toISOString().slice(11, 16).replace(':', '');
    const call = `K${i % 10}X${String.fromCharCode(65 + (i % 26))}${String.fromCharCode(65 + ((i * 7) % 26))}`;
    const comment = COMMENTS[i % COMMENTS.length];
    const line = `DX de W${i % 9}LPL: ${(khz + (i % 50) / 10).toFixed(1)} ${call} ${comment} ${hhmm}Z FN20`;
    events.push({
      time: at.toISOString().replace(/\.\d+Z$/, 'Z'),
      source: 'dxcluster',
      type: 'spot',
      raw: line,
      data: { spotter: `W${i % 9}LPL`, frequency_khz: khz + (i % 50) / 10, dx_call: call, comment, mode: 'SSB', band, grid: 'FN20', spot_time: at.toISOString(), line },
    });
  }
  return { ok: true, events: events.reverse(), cluster_connected: true, cluster_login_state: 'operational', last_contact: {} };
}

const server = await startTestHost();
const browser = await launchBrowser({ viewport: { width: 1440, height: 900 } });
try {
  const page = await browser.newPage();
  const reply = JSON.stringify(statusWithSpots(SPOTS, Date.now()));
  await page.route('**/api/status', (route) => route.fulfill({ status: 200, contentType: 'application/json', body: reply }));
  await page.goto(server.url);
  await waitForStartup(page);
  await page.click('.tabbar .tab[data-tab="cluster"]');
  await page.waitForFunction((n) => document.querySelectorAll('#clusterSpotsBody tr[data-id]').length === n, SPOTS, { timeout: 30000 });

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
  for (let i = 0; i < RUNS; i++) {
    references.push(await timeReference());
    renders.push(await timeRender());
  }
  const shown = await page.$$eval('#clusterSpotsBody tr[data-id]', (trs) => trs.length);
  console.log(`BM_cluster_viewer_render/${SPOTS}spots\tmedian ${median(renders).toFixed(2)} ms\tmax ${Math.max(...renders).toFixed(2)} ms\t(${shown} rows, ${RUNS} runs, target < 50 ms)`);
  console.log(`BM_reference_table_innerHTML/1000rows\tmedian ${median(references).toFixed(2)} ms\tmax ${Math.max(...references).toFixed(2)} ms\t(same run, same table)`);
  if (page.errors.length) console.error(`page errors:\n${page.errors.join('\n')}`);
} finally {
  await browser.close();
  await server.stop();
}
