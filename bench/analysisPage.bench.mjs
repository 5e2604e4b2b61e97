// Times what the operator waits for after pressing Calculate.
//   BM_results_table_render: building the results table body and summary for the results of 3 and 10
//     antennas on all 11 bands and both paths (Node, no page), median over many runs.
//   BM_calculate_to_results_shown: in Chromium against the real host, from the click on Calculate to
//     the results table filled and the status set, 3 antennas (66 rows) and 100 antennas (2,200 rows;
//     a long table draws only the rows in view) on all bands, "Compare both", manual
//     solar values so no request is timed. Measured inside the page to two ends: "frame", the next
//     animation frame's callbacks (before that frame's own style, layout and paint), and "painted",
//     the first task after that frame (its style, layout and paint done). Three cases:
//       same:    the same route again on the Band Analysis tab (the operator's recalculation);
//       changed: the analysis time alternates between two hours, so every row shows new figures;
//       fromRoute: pressed on the Path Analysis tab, so the calculation opens the Band Analysis tab.
//     The timing starts once the place index is complete, so its building turns are not timed.
// With LUMIVAR_REFERENCE_BINARY set to another build of the host (for example the parent commit's,
// kept in /tmp), each case also runs on a page of that build, interleaved run by run with this one so
// a busy moment of the machine falls on both alike, and the ratio of the medians is printed.
// Usage: [LUMIVAR_REFERENCE_BINARY=/path/to/lumivar] node bench/analysisPage.bench.mjs [runs=15]
import { BAND_ORDER } from '../web/src/core/bands.js';
import { computeAnalysis } from '../web/src/model/index.js';
import { benchAntennas } from './helpers/benchAntennas.mjs';
import { filterResults, resultsBodyHtml, summaryHtml, summaryTexts } from '../web/src/results/resultsTable.js';
import { startTestHost, launchBrowser, seedWorkspace, waitForStartup } from '../web/test/e2e/helpers/browser.mjs';
import { startHostBuild } from './helpers/hostBuild.mjs';

const RUNS = Number(process.argv[2]) || 15;
const REFERENCE_BINARY = process.env.LUMIVAR_REFERENCE_BINARY || '';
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

/**
 * A page of a host (this build, or another build at `binary`) with the bench's route and `count`
 * antennas, ready to calculate.
 */
async function openBenchPage(binary, count) {
  const server = binary ? await startHostBuild(binary) : await startTestHost();
  const browser = await launchBrowser();
  const page = await browser.newPage();
  await seedWorkspace(page, {
    antennas: antennas(count),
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
  await page.waitForFunction(() => performance.getEntriesByName('lumivar-place-index').length > 0, null, { timeout: 60000 });
  return {
    page,
    async close() {
      if (page.errors.length) console.error(`page errors:\n${page.errors.join('\n')}`);
      await browser.close();
      await server.stop();
    },
  };
}

/**
 * One calculation on a page: sets up the case (tab, analysis time), clicks Calculate and returns
 * {frame, painted} in ms and the number of rows shown.
 */
function calculateOnce(page, { tab, dateTime }) {
  return page.evaluate(
    ({ tab, dateTime }) =>
      new Promise((resolve) => {
        if (tab && document.body.dataset.activeTab !== tab) document.querySelector(`.tabbar .tab[data-tab="${tab}"]`).click();
        if (dateTime) document.getElementById('dateTimeInput').value = dateTime;
        // Start from a settled page: the tab switch above is drawn before the click.
        requestAnimationFrame(() =>
          setTimeout(() => {
            const status = document.getElementById('statusText');
            status.textContent = '';
            const observer = new MutationObserver(() => {
              if (!status.textContent.startsWith('Calculated')) return;
              observer.disconnect();
              requestAnimationFrame(() => {
                const frame = performance.now() - t0;
                const channel = new MessageChannel();
                channel.port1.onmessage = () =>
                  resolve({ frame, painted: performance.now() - t0, rows: document.querySelectorAll('#resultsBody tr').length });
                channel.port2.postMessage(null);
              });
            });
            observer.observe(status, { childList: true, characterData: true, subtree: true });
            const t0 = performance.now();
            document.getElementById('calculateBtn').click();
          }, 0),
        );
      }),
    { tab, dateTime },
  );
}

const CASES = [
  { name: 'same', setup: () => ({ tab: 'results' }) },
  { name: 'changed', setup: (i) => ({ tab: 'results', dateTime: i % 2 ? '2025-06-21T15:00' : '2025-06-21T03:00' }) },
  { name: 'fromRoute', setup: () => ({ tab: 'route' }) },
];
// Targets of Calculate → painted by antenna count (the "changed" case: every figure new).
const TARGET_MS = { 3: 30, 100: 150 };

async function benchCalculate(count, cases) {
  const subjects = [{ label: 'this build', ...(await openBenchPage('', count)) }];
  if (REFERENCE_BINARY) subjects.push({ label: `reference ${REFERENCE_BINARY}`, ...(await openBenchPage(REFERENCE_BINARY, count)) });
  try {
    for (const { name, setup } of cases) {
      const times = subjects.map(() => []);
      let rows = 0;
      for (const s of subjects) await calculateOnce(s.page, setup(0)); // warm-up
      for (let i = 0; i < RUNS; i++) {
        for (const [k, s] of subjects.entries()) {
          const r = await calculateOnce(s.page, setup(i + 1));
          times[k].push(r);
          rows = r.rows;
        }
      }
      const figure = (runs, end) => median(runs.map((r) => r[end]));
      for (const end of ['frame', 'painted']) {
        const mine = figure(times[0], end);
        let line =
          `BM_calculate_to_results_shown/${count}antennas/${BAND_ORDER.length}bands/compareBoth/${name}/${end}\tmedian ${mine.toFixed(1)} ms\t` +
          `min ${Math.min(...times[0].map((r) => r[end])).toFixed(1)} ms`;
        if (subjects.length > 1) {
          const ref = figure(times[1], end);
          line += `\treference median ${ref.toFixed(1)} ms\tratio ${(mine / ref).toFixed(2)}`;
        }
        console.log(`${line}\t(${rows} rows drawn, ${RUNS} runs, target ≤ ${TARGET_MS[count]} ms)`);
      }
    }
  } finally {
    for (const s of subjects) await s.close();
  }
}

benchRender(3);
benchRender(10);
await benchCalculate(3, CASES);
await benchCalculate(100, CASES.filter((c) => c.name === 'changed'));
