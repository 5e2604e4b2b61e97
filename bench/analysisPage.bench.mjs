// Times what the operator waits for after pressing Calculate.
//   BM_results_table_render: building the results table body and summary for the results of 3 and 10
//     antennas on all 11 bands and both paths (Node, no page), median over many runs.
//   BM_calculate_to_results_shown: in Chromium against the real host, from the click on Calculate to
//     the results table filled and the status set (measured inside the page, up to the next animation
//     frame), 3 antennas on all bands, "Compare both", manual solar values so no request is timed.
// Usage: node bench/analysisPage.bench.mjs [runs=9]
import { BAND_ORDER } from '../web/src/core/bands.js';
import { computeAnalysis } from '../web/src/model/index.js';
import { benchAntennas } from './helpers/benchAntennas.mjs';
import { filterResults, resultsBodyHtml, summaryHtml, summaryTexts } from '../web/src/results/resultsTable.js';
import { startTestHost, launchBrowser, seedWorkspace, waitForStartup } from '../web/test/e2e/helpers/browser.mjs';

const RUNS = Number(process.argv[2]) || 9;
const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];

const antennas = benchAntennas;
const origin = { label: 'EM10', grid: 'EM10', latitude: 30.5, longitude: -97 };
const destination = { label: 'JN58', grid: 'JN58', latitude: 48.5, longitude: 11 };

function benchRender(count) {
  const inputs = { origin, destination, antennas: antennas(count), settings: { path_mode: 'Compare both' } };
  const solar = { f107: 150, kp: 2, ap: 7, source: 'Manual advanced-options input', forecast: false };
  const { results } = computeAnalysis(new Date(Date.UTC(2025, 5, 21, 15)), 'SSB', solar, 'Compare both', inputs);
  const render = () => {
    const shown = filterResults(results, {});
    return resultsBodyHtml(shown).length + summaryHtml(summaryTexts(shown[0])).length;
  };
  for (let i = 0; i < 50; i++) render(); // warm-up
  const times = [];
  for (let i = 0; i < 500; i++) {
    const start = process.hrtime.bigint();
    render();
    times.push(Number(process.hrtime.bigint() - start) / 1e6);
  }
  console.log(
    `BM_results_table_render/${results.length}rows\tmedian ${median(times).toFixed(3)} ms\tmin ${Math.min(...times).toFixed(3)} ms\t(500 runs)`,
  );
}

async function benchCalculate() {
  const server = await startTestHost();
  const browser = await launchBrowser();
  try {
    const page = await browser.newPage();
    await seedWorkspace(page, {
      antennas: antennas(3),
      origin,
      destination,
      originInput: 'EM10',
      destinationInput: 'JN58',
      analysisTimeLocked: true,
      dateTime: '2025-06-21T15:00',
      settings: { path_mode: 'Compare both', solar_source: 'Manual', manual_f107: 150 },
    });
    await page.goto(server.url);
    await waitForStartup(page);
    const once = () =>
      page.evaluate(
        () =>
          new Promise((resolve) => {
            const status = document.getElementById('statusText');
            status.textContent = '';
            const observer = new MutationObserver(() => {
              if (!status.textContent.startsWith('Calculated')) return;
              observer.disconnect();
              requestAnimationFrame(() => resolve({ ms: performance.now() - t0, rows: document.querySelectorAll('#resultsBody tr').length }));
            });
            observer.observe(status, { childList: true, characterData: true, subtree: true });
            const t0 = performance.now();
            document.getElementById('calculateBtn').click();
          }),
      );
    await once(); // warm-up
    const runs = [];
    for (let i = 0; i < RUNS; i++) runs.push(await once());
    const times = runs.map((r) => r.ms);
    console.log(
      `BM_calculate_to_results_shown/3antennas/${BAND_ORDER.length}bands/compareBoth\tmedian ${median(times).toFixed(1)} ms\t` +
        `min ${Math.min(...times).toFixed(1)} ms\tmax ${Math.max(...times).toFixed(1)} ms\t(${runs[0].rows} rows, ${RUNS} runs, target < 100 ms)`,
    );
    if (page.errors.length) console.error(`page errors:\n${page.errors.join('\n')}`);
  } finally {
    await browser.close();
    await server.stop();
  }
}

benchRender(3);
benchRender(10);
await benchCalculate();
