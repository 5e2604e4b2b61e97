// No event lost on a busy band: WSJT-X decodes at 2,000 datagrams a second into the real host while the
// settings are saved every 2 s, and the page (its event stream) must see every one of them, in order,
// with no gap in the sequence numbers and nothing reported missed. LIVE_FLOOD_SECONDS sets the length
// (5 s here; 30 s is the full run: LIVE_FLOOD_SECONDS=30 node --test web/test/e2e/eventFlood.test.mjs).
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { startTestHost, launchBrowser, waitForStartup } from './helpers/browser.mjs';
import { freeUDPPort, udpSender } from '../../../host/tests/helpers/udp.mjs';
import { wsjtxDecode } from '../../../host/tests/helpers/wsjtxEncode.mjs';

const SECONDS = Number(process.env.LIVE_FLOOD_SECONDS || 5);
const PER_SECOND = 2000;
const BURST = 20; // datagrams every 10 ms
const SAVE_EVERY_MS = 2000;
const FACTOR = Number(process.env.LUMIVAR_TEST_TIME_FACTOR || 1);

test(`${PER_SECOND} datagrams/s for ${SECONDS} s with a save every 2 s: every event reaches the page`, { timeout: (SECONDS * 1000 + 120000) * FACTOR }, async (t) => {
  const port = await freeUDPPort();
  const server = await startTestHost({ config: { modules: { wsjtx: { enabled: true, address: '127.0.0.1', port } } } });
  const browser = await launchBrowser();
  const tx = await udpSender();
  try {
    const page = await browser.newPage();
    await page.goto(server.url);
    await waitForStartup(page);
    const start = await page.evaluate(() => ({ ...window.__lumivarEvents.bySource }));

    // The saves change a setting that is not the WSJT-X listener's, so the listener must stay up.
    let saves = 0;
    let stopSaving = false;
    const saving = (async () => {
      while (!stopSaving) {
        await new Promise((r) => setTimeout(r, SAVE_EVERY_MS));
        const config = await (await fetch(`${server.base}/api/config`)).json();
        const res = await fetch(`${server.base}/api/config`, {
          method: 'POST',
          headers: { 'Content-Type': 'application/json' },
          body: JSON.stringify({ ...config, callsign: `K${saves % 10}ABC` }),
        });
        assert.equal(res.status, 200);
        saves += 1;
      }
    })();

    const total = SECONDS * PER_SECOND;
    const began = Date.now();
    for (let sent = 0; sent < total; sent += BURST) {
      for (let i = sent; i < Math.min(total, sent + BURST); i++) await tx.send(wsjtxDecode({ message: `CQ FLOOD${i}`, timeMs: i }), port);
      const due = began + ((sent + BURST) * 1000) / PER_SECOND;
      const wait = due - Date.now();
      if (wait > 0) await new Promise((r) => setTimeout(r, wait));
    }
    stopSaving = true;
    await saving;
    assert.ok(saves >= Math.floor(SECONDS / 2) - 1, `saves made: ${saves}`);

    // Everything the host logged is read by the page; a decode the host never logged would show as a
    // shortfall against what was sent.
    const last = (await (await fetch(`${server.base}/api/events?after=0`)).json()).next;
    await page.waitForFunction((n) => window.__lumivarEvents.cursor >= n, last, { timeout: 60000 * FACTOR });
    const stats = await page.evaluate(() => ({ ...window.__lumivarEvents, bySource: { ...window.__lumivarEvents.bySource } }));
    assert.equal(stats.missed, 0, 'nothing fell out of the host’s log before the page read it');
    assert.equal(stats.gaps, 0, 'sequence numbers follow on');
    // A machine busy with other work can leave the host unscheduled for longer than its socket's receive
    // queue lasts at this rate; the kernel then drops datagrams and counts them on that socket. Those never
    // reached the program. Every other datagram must have become an event the page read: one sent while a
    // save had the listener closed would be refused without being counted, and show as a shortfall here.
    const dropped = kernelDrops(port);
    assert.equal((stats.bySource.wsjtx ?? 0) - (start.wsjtx ?? 0), total - dropped, `every datagram the host received became an event the page read (${dropped} dropped by the kernel)`);
    t.diagnostic(`${total} datagrams, ${dropped} dropped by the kernel, ${saves} saves, ${stats.reads} event reads by the page`);
    const shown = await page.$$eval('#integrationEventsTable tbody tr', (rows) => rows.length);
    assert.ok(shown > 0);
  } finally {
    await tx.close();
    await browser.close();
    await server.stop();
  }
});

/** The datagrams the kernel dropped on the UDP socket bound to a local port (the last column of /proc/net/udp). */
function kernelDrops(port) {
  const hexPort = port.toString(16).toUpperCase().padStart(4, '0');
  let drops = 0;
  for (const file of ['/proc/net/udp', '/proc/net/udp6']) {
    let text;
    try {
      text = readFileSync(file, 'utf8');
    } catch {
      continue;
    }
    for (const line of text.split('\n').slice(1)) {
      const fields = line.trim().split(/\s+/);
      if (fields.length > 12 && fields[1].endsWith(`:${hexPort}`)) drops += Number(fields[fields.length - 1]) || 0;
    }
  }
  return drops;
}
