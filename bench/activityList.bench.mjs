// Times the band-activity list in Chromium at 1440×900 against the real host (and its country file).
//   BM_activity_new_decode/5000stations: the list's update when one new WSJT-X decode arrives while it
//     holds 5,000 heard stations (country, bearing, distance, model score and log mark of the row, and
//     the row put in its sorted place), read from the page's own User Timing entry. Target < 16 ms.
//   BM_reference_table_innerHTML/5000rows: the same-run reference: all 5,000 rows as eleven plain cells
//     put into a table body beside the list with one innerHTML, up to the finished layout (what redrawing the
//     whole list on every decode would cost at the least).
// The stations come in one status reply of 5,000 decodes (a long evening; the page keeps what it has
// heard); each later poll (every 5 s) brings one new decode of a new station.
// Usage: node bench/activityList.bench.mjs [runs=9]
import { benchAntennas } from './helpers/benchAntennas.mjs';
import { startTestHost, launchBrowser, seedWorkspace, waitForStartup } from '../web/test/e2e/helpers/browser.mjs';

const RUNS = Number(process.argv[2]) || 9;
const STATIONS = 5000;
const sorted = (xs) => [...xs].sort((a, b) => a - b);
const median = (xs) => sorted(xs)[Math.floor(xs.length / 2)];

const PREFIXES = ['DL', 'G', 'F', 'I', 'EA', 'OH', 'SM', 'LA', 'JA', 'VK', 'ZS', 'PY', 'LU', 'UA', 'VE', 'K', 'W', 'N', 'YB', 'HL'];
const letters = (i) => `${String.fromCharCode(65 + (i % 26))}${String.fromCharCode(65 + (Math.floor(i / 26) % 26))}${String.fromCharCode(65 + (Math.floor(i / 676) % 26))}`;
const call = (i) => `${PREFIXES[i % PREFIXES.length]}${i % 10}${letters(Math.floor(i / 10))}`;
const grid = (i) => `${String.fromCharCode(65 + (i % 18))}${String.fromCharCode(65 + (Math.floor(i / 18) % 18))}${i % 10}${Math.floor(i / 10) % 10}`;

function decode(i, at, cq = i % 3 === 0) {
  const message = cq ? `CQ ${call(i)} ${grid(i)}` : `K1ABC ${call(i)} -${i % 20}`;
  return { time: at.toISOString().replace(/\.\d+Z$/, 'Z'), source: 'wsjtx', type: 'decode', data: { id: 'WSJT-X', message, snr_db: -(i % 24), new: true } };
}

function reply(events) {
  return JSON.stringify({ ok: true, events, last_contact: {}, logger_status: { wsjtx: 'receiving' } });
}

const server = await startTestHost();
const browser = await launchBrowser({ viewport: { width: 1440, height: 900 } });
try {
  const page = await browser.newPage();
  await seedWorkspace(page, {
    antennas: benchAntennas(3),
    origin: { label: 'FN42', grid: 'FN42', latitude: 42.5, longitude: -71 },
    originInput: 'FN42',
    settings: { solar_source: 'Manual', manual_f107: 150 },
  });
  const now = Date.now();
  const status = { time: new Date(now - 10 * 60000).toISOString().replace(/\.\d+Z$/, 'Z'), source: 'wsjtx', type: 'status', data: { id: 'WSJT-X', dial_frequency_hz: 14074000, mode: 'FT8' } };
  const first = [status];
  for (let i = 0; i < STATIONS; i++) first.push(decode(i, new Date(now - 9 * 60000 + i * 60)));
  let next = STATIONS;
  let served = false;
  await page.route('**/api/status', (route) => {
    const body = served ? reply([decode(next++, new Date(), true)]) : reply(first);
    served = true;
    return route.fulfill({ status: 200, contentType: 'application/json', body });
  });
  await page.addInitScript(() => {
    window.__updates = [];
    new PerformanceObserver((list) => {
      for (const e of list.getEntries()) if (e.name === 'lumivar-activity-update') window.__updates.push({ ms: e.duration, ...e.detail });
    }).observe({ type: 'measure' });
  });
  await page.goto(server.url);
  await waitForStartup(page);
  await page.click('.tabbar .tab[data-tab="activity"]');
  await page.waitForFunction((n) => document.querySelectorAll('#activityRows tr[data-key]').length >= n, STATIONS, { timeout: 120000 });
  const singles = [];
  while (singles.length < RUNS) {
    // Only decodes that found the list drawn on screen with every station (those before the tab was
    // shown cost nothing but the row's figures).
    await page.waitForFunction(([n, had]) => window.__updates.filter((u) => u.changed === 1 && u.rows >= n).length > had, [STATIONS, singles.length], { timeout: 30000 });
    const all = await page.evaluate((n) => window.__updates.filter((u) => u.changed === 1 && u.rows >= n), STATIONS);
    singles.push(all[singles.length]);
  }
  const reference = [];
  for (let r = 0; r < RUNS; r++) {
    reference.push(
      await page.evaluate((count) => {
        // A table of its own beside the list (same box, same styles), so the list itself stays as it is.
        const table = document.createElement('table');
        table.className = 'data-table activity-table';
        const body = table.createTBody();
        document.getElementById('activityTable').after(table);
        let html = '';
        for (let i = 0; i < count; i++) {
          html += `<tr><td>DL${i}ABC</td><td>Fed. Rep. of Germany</td><td>EU</td><td>JO62</td><td>20 m</td><td>-12</td><td>20:15:30Z</td><td>45°</td><td>3,900 mi</td><td>61</td><td>New band</td></tr>`;
        }
        const t0 = performance.now();
        body.innerHTML = html;
        void table.offsetHeight;
        const ms = performance.now() - t0;
        table.remove();
        return ms;
      }, STATIONS),
    );
  }
  const ms = singles.map((u) => u.ms);
  console.log(
    `BM_activity_new_decode/${STATIONS}stations\tmedian ${median(ms).toFixed(2)} ms\tmax ${Math.max(...ms).toFixed(2)} ms\t` +
      `(${singles[0].rows} rows listed, ${RUNS} runs, target < 16 ms; each: ${ms.map((v) => v.toFixed(1)).join(' ')})`,
  );
  console.log(`BM_reference_table_innerHTML/${STATIONS}rows\tmedian ${median(reference).toFixed(2)} ms\tmax ${Math.max(...reference).toFixed(2)} ms\t(same run, a table beside the list)`);
  if (page.errors?.length) console.error(`page errors:\n${page.errors.join('\n')}`);
} finally {
  await browser.close();
  await server.stop();
}
