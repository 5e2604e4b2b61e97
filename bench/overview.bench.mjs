// Times the overview in Chromium at 1440×900 against the real host.
//   BM_overview_redraw_after_calculation/3antennas: the overview's redraw (every card, the header's
//     figures, the three pictures) when its tab is opened after a calculation of 3 antennas on all
//     bands, "Compare both", manual solar values (a calculation shows the Band Analysis tab; the cards
//     are drawn when the overview is shown); read from the page's own User Timing entry. Target < 16 ms.
//   BM_overview_animation_frame/1440x900: one frame of the animation loop (header graphic, band chart,
//     antenna dial) while the overview is shown, over about 3 s of frames. Target < 5 ms.
// Usage: node bench/overview.bench.mjs [runs=9]
import { benchAntennas } from './helpers/benchAntennas.mjs';
import { startTestHost, launchBrowser, seedWorkspace, waitForStartup } from '../web/test/e2e/helpers/browser.mjs';

const RUNS = Number(process.argv[2]) || 9;
const sorted = (xs) => [...xs].sort((a, b) => a - b);
const median = (xs) => sorted(xs)[Math.floor(xs.length / 2)];
const p95 = (xs) => sorted(xs)[Math.min(xs.length - 1, Math.floor(xs.length * 0.95))];

const server = await startTestHost();
const browser = await launchBrowser({ viewport: { width: 1440, height: 900 } });
try {
  const page = await browser.newPage();
  await seedWorkspace(page, {
    antennas: benchAntennas(3),
    origin: { label: 'EM10', grid: 'EM10', latitude: 30.5, longitude: -97 },
    destination: { label: 'JN58', grid: 'JN58', latitude: 48.5, longitude: 11 },
    originInput: 'EM10',
    destinationInput: 'JN58',
    dxCall: 'DL1XYZ',
    analysisTimeLocked: true,
    dateTime: '2025-06-21T15:00',
    settings: { path_mode: 'Compare both', solar_source: 'Manual', manual_f107: 150 },
  });
  // Collects the page's own measures (the page clears its timeline after each one; observers still see them).
  await page.addInitScript(() => {
    window.__measures = { 'lumivar-overview-redraw': [], 'lumivar-overview-frame': [] };
    new PerformanceObserver((list) => {
      for (const e of list.getEntries()) window.__measures[e.name]?.push(e.duration);
    }).observe({ type: 'measure' });
  });
  await page.goto(server.url);
  await waitForStartup(page);

  const calculateOnce = () =>
    page.evaluate(async () => {
      const redraws = window.__measures['lumivar-overview-redraw'];
      document.getElementById('statusText').textContent = '';
      document.getElementById('calculateBtn').click();
      while (!document.getElementById('statusText').textContent.startsWith('Calculated')) {
        await new Promise((r) => setTimeout(r, 5));
      }
      const before = redraws.length;
      document.querySelector('.tabbar .tab[data-tab="overview"]').click();
      while (redraws.length === before) await new Promise((r) => setTimeout(r, 5));
      return redraws[before];
    });
  await calculateOnce(); // warm-up
  const redraws = [];
  for (let i = 0; i < RUNS; i++) redraws.push(await calculateOnce());
  const rows = await page.$$eval('#resultsBody tr', (trs) => trs.length);
  console.log(
    `BM_overview_redraw_after_calculation/3antennas\tmedian ${median(redraws).toFixed(2)} ms\tmax ${Math.max(...redraws).toFixed(2)} ms\t` +
      `(${rows} results, ${RUNS} runs, target < 16 ms)`,
  );

  await page.click('.tabbar .tab[data-tab="overview"]');
  await page.evaluate(() => (window.__measures['lumivar-overview-frame'].length = 0));
  await page.waitForTimeout(3000);
  const frames = await page.evaluate(() => window.__measures['lumivar-overview-frame'].slice(5));
  console.log(
    `BM_overview_animation_frame/1440x900\tmedian ${median(frames).toFixed(2)} ms\tp95 ${p95(frames).toFixed(2)} ms\t` +
      `(${frames.length} frames in about 3 s, target < 5 ms)`,
  );
  if (page.errors.length) console.error(`page errors:\n${page.errors.join('\n')}`);
} finally {
  await browser.close();
  await server.stop();
}
