// Times a WSJT-X Decode from the datagram leaving a UDP socket to its row in the page's Integration
// Events table, against the real host in Chromium, beside the old path in the same run: a 5-second
// poll of /api/status looking for the same decode.
//   BM_decode_to_row/event_stream: the page's own event stream (a held cursor read of /api/events).
//     Target: median < 250 ms.
//   BM_decode_to_row/status_poll_5s: the same decodes found by a 5-s /api/status poll run in the page.
// One decode every 700 ms (spread over the poll's phase), each with its own text.
// Usage: node bench/liveDecode.bench.mjs [decodes=40]
import { startTestHost, launchBrowser, waitForStartup } from '../web/test/e2e/helpers/browser.mjs';
import { freeUDPPort, udpSender } from '../host/tests/helpers/udp.mjs';
import { wsjtxDecode } from '../host/tests/helpers/wsjtxEncode.mjs';

const DECODES = Number(process.argv[2]) || 40;
const GAP_MS = 700;
const sorted = (xs) => [...xs].sort((a, b) => a - b);
const pick = (xs, q) => sorted(xs)[Math.min(xs.length - 1, Math.floor(xs.length * q))];

const port = await freeUDPPort();
const server = await startTestHost({ config: { modules: { wsjtx: { enabled: true, address: '127.0.0.1', port } } } });
const browser = await launchBrowser();
const tx = await udpSender();
try {
  const page = await browser.newPage();
  await page.goto(server.url);
  await waitForStartup(page);
  // Both paths note the wall-clock time a decode's text first appears to them.
  await page.evaluate(() => {
    window.__seenRow = {};
    window.__seenPoll = {};
    const body = document.querySelector('#integrationEventsTable tbody');
    new MutationObserver(() => {
      const now = Date.now();
      for (const m of body.textContent.matchAll(/BENCH(\d+)/g)) window.__seenRow[m[1]] ??= now;
    }).observe(body, { childList: true, subtree: true, characterData: true });
    setInterval(async () => {
      const status = await (await fetch('/api/status', { cache: 'no-store' })).json();
      const now = Date.now();
      for (const e of status.events ?? []) {
        const m = /BENCH(\d+)/.exec(e.data?.message ?? '');
        if (m) window.__seenPoll[m[1]] ??= now;
      }
    }, 5000);
  });
  const sentAt = {};
  for (let i = 0; i < DECODES; i++) {
    sentAt[i] = Date.now();
    await tx.send(wsjtxDecode({ message: `CQ BENCH${i} JO62`, timeMs: i }), port);
    await new Promise((r) => setTimeout(r, GAP_MS));
  }
  await page.waitForFunction((n) => Object.keys(window.__seenPoll).length >= n, DECODES, { timeout: 30000 });
  const { row, poll } = await page.evaluate(() => ({ row: window.__seenRow, poll: window.__seenPoll }));
  for (const [name, seen] of [['event_stream', row], ['status_poll_5s', poll]]) {
    const lat = Object.keys(sentAt).map((i) => seen[i] - sentAt[i]).filter(Number.isFinite);
    console.log(`BM_decode_to_row/${name}  n=${lat.length}  median ${pick(lat, 0.5)} ms  p99 ${pick(lat, 0.99)} ms  max ${Math.max(...lat)} ms`);
  }
} finally {
  await tx.close();
  await browser.close();
  await server.stop();
}
