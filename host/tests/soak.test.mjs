// Soak on loopback: the host under 2,000 UDP datagrams a second spread over every UDP module (WSJT-X
// decodes patched from the real WSJT-X 2.6.1 capture, N1MM+ contact broadcasts, ADIF records and
// key=value packets), spot lines from a cluster node stand-in, status polls from several clients and
// configuration saves, for SOAK_SECONDS (45 by default; `make soak` runs 600).
//
// Every reply is checked; resident memory and open descriptors are read from /proc at the start and the
// end and must stay flat. Each datagram and spot carries a sequence number, so the events the polls see
// give the loss: a number missing between two events of the same source in one status reply (one
// contiguous stretch of the log) was never logged. UDP may drop: every save restarts the listeners, and
// the kernel drops when a socket's buffer is full. The cluster's TCP stream may not lose a line.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync, readdirSync } from 'node:fs';
import { startClusterNode } from './helpers/clusterNode.mjs';
import { makeHome, freePort, startHost } from './helpers/host.mjs';
import { captureDatagrams, freeUDPPort, udpSender } from './helpers/udp.mjs';
import { waitFor } from './helpers/wait.mjs';

const SECONDS = Number(process.env.SOAK_SECONDS || 45);
const DATAGRAMS_PER_SECOND = 2000;
const SPOTS_PER_SECOND = 20;
const POLLERS = 4;
const POLL_PAUSE_MS = 15;
const SAVE_EVERY_MS = 2000;
// Memory is read after this much load, when the buffers of every listener and the log are in use.
const WARM_UP_MS = Math.min(8000, (SECONDS * 1000) / 4);

// ---- datagrams: each carries its sequence number where the decoded event shows it ----

const decodeTemplate = captureDatagrams().get('0022_Decode.bin');
// Header: magic, schema, type (4 bytes each), the client id as a byte array, then "new" (1 byte) and the
// time of day in milliseconds, which carries the number.
const decodeTimeOffset = 12 + 4 + decodeTemplate.readUInt32BE(12) + 1;

function wsjtxDecode(seq) {
  const d = Buffer.from(decodeTemplate);
  d.writeUInt32BE(seq, decodeTimeOffset);
  return d;
}

const N1MM_BASE = Date.UTC(2026, 11, 17, 0, 0, 0);
function n1mmStamp(seq) {
  return new Date(N1MM_BASE + seq * 1000).toISOString().replace('T', ' ').slice(0, 19);
}
function n1mmContact(seq) {
  return Buffer.from(
    '<?xml version="1.0" encoding="utf-8"?>\r\n<contactinfo>\r\n<app>N1MM</app>\r\n<contestname>DXCC</contestname>\r\n' +
      `<timestamp>${n1mmStamp(seq)}</timestamp>\r\n<mycall>K1SOK</mycall>\r\n<band>14</band>\r\n<rxfreq>1402500</rxfreq>\r\n` +
      '<txfreq>1402500</txfreq>\r\n<operator></operator>\r\n<mode>CW</mode>\r\n<call>DL1ABC</call>\r\n<snt>599</snt>\r\n' +
      '<rcv>599</rcv>\r\n<gridsquare>JO62</gridsquare>\r\n</contactinfo>',
  );
}

function adifRecord(seq) {
  const comment = `soak ${seq}`;
  return Buffer.from(
    `<call:6>JA1XYZ <gridsquare:4>PM95 <band:3>20m <mode:3>FT8 <comment:${comment.length}>${comment} <eor>`,
  );
}

function keyValue(seq) {
  return Buffer.from(`call=VK2ABC;grid=QF56;band=20m;mode=SSB;seq=${seq}`);
}

// Module key → how its datagrams are made and how its events are read back: the sequence number, or
// null when the event is not what that datagram decodes to.
const MODULES = {
  wsjtx: { make: wsjtxDecode, read: readDecode },
  gridtracker: { make: wsjtxDecode, read: readDecode },
  n1mm: { make: n1mmContact, read: readContact },
  generic_udp: { make: keyValue, read: readKeyValue },
  log4om: { make: adifRecord, read: readADIF },
  hrd: { make: adifRecord, read: readADIF },
  dxlab: { make: wsjtxDecode, read: readDecode },
  wintest: { make: n1mmContact, read: readContact },
  writelog: { make: adifRecord, read: readADIF },
};
const KEYS = Object.keys(MODULES);

function readDecode(e) {
  const d = e.data;
  if (e.type !== 'decode' || d.schema !== 3 || d.message_type !== 2 || d.id !== 'WSJT-X') return null;
  return Number.isInteger(d.time_msec) && d.snr_db === decodeTemplate.readInt32BE(decodeTimeOffset + 4) ? d.time_msec : null;
}
function readContact(e) {
  const d = e.data;
  if (e.type !== 'contactinfo' || d.call !== 'DL1ABC' || d.gridsquare !== 'JO62' || d.mode !== 'CW') return null;
  const seq = (Date.parse(`${d.timestamp.replace(' ', 'T')}Z`) - N1MM_BASE) / 1000;
  return Number.isInteger(seq) ? seq : null;
}
function readADIF(e) {
  const m = /^<call:6>JA1XYZ .* <comment:\d+>soak (\d+) <eor>$/.exec(e.raw || '');
  const d = e.data;
  return e.type === 'adif' && d.callsign === 'JA1XYZ' && d.grid === 'PM95' && m && d.notes === `soak ${m[1]}` ? Number(m[1]) : null;
}
function readKeyValue(e) {
  const m = /^call=VK2ABC;grid=QF56;band=20m;mode=SSB;seq=(\d+)$/.exec(e.raw || '');
  return e.type === 'packet' && e.data.call === 'VK2ABC' && m && e.data.seq === m[1] ? Number(m[1]) : null;
}

function spotLine(seq) {
  return `DX de W3LPL:     14025.0  JA1ABC       CW 599 n${seq}`.padEnd(70) + ' 1234Z FN20';
}
function readSpot(e) {
  const m = / n(\d+) +1234Z FN20$/.exec(e.raw || '');
  return e.type === 'spot' && e.data.dx_call === 'JA1ABC' && m ? Number(m[1]) : null;
}

// ---- what the polls saw ----

/**
 * Per source: the numbers seen, and the stretches a reply covered whole (between the first and last
 * number of that source in one reply, every event the log got is in the reply).
 */
class Coverage {
  constructor() {
    this.seen = new Set();
    this.spans = [];
  }
  add(seqs) {
    for (const s of seqs) this.seen.add(s);
    if (seqs.length > 0) this.spans.push([seqs[0], seqs.at(-1)]);
  }
  /** Numbers below `sent` that were never seen: inside a covered stretch (lost) or outside (unobserved). */
  tally(sent) {
    const covered = new Uint8Array(sent);
    for (const [a, b] of this.spans) covered.fill(1, a, Math.min(b + 1, sent));
    const lost = [];
    let unobserved = 0;
    for (let s = 0; s < sent; s += 1) {
      if (this.seen.has(s)) continue;
      if (covered[s]) lost.push(s);
      else unobserved += 1;
    }
    return { seen: this.seen.size, lost, unobserved };
  }
}

function processFigures(pid) {
  const status = readFileSync(`/proc/${pid}/status`, 'utf8');
  const rssKiB = Number(/VmRSS:\s+(\d+) kB/.exec(status)[1]);
  return { rssKiB, fds: readdirSync(`/proc/${pid}/fd`).length };
}

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

test(`soak: ${SECONDS} s of datagrams, spots, status polls and saves`, { timeout: (SECONDS + 120) * 1000 }, async () => {
  const node = await startClusterNode();
  const home = makeHome();
  const modules = { dxcluster: { enabled: true } };
  for (const key of KEYS) modules[key] = { enabled: true, address: '127.0.0.1', port: await freeUDPPort() };
  home.writeConfig({
    port: await freePort(),
    callsign: 'K1SOK',
    modules,
    dx_cluster_host: '127.0.0.1',
    dx_cluster_port: node.port,
  });
  const host = startHost(home);
  const tx = await udpSender();
  const problems = [];
  const problem = (text) => {
    if (problems.length < 20) problems.push(text);
  };
  try {
    await host.ready;
    assert.ok(host.url, `host did not start: ${host.stderr}`);
    const idle = processFigures(host.proc.pid);
    const connect = await fetch(`${host.base}/api/dxcluster/connect`, { method: 'POST' });
    assert.equal(connect.status, 200, await connect.text());
    await waitFor(() => node.lines.includes('K1SOK'), 10000, 'the cluster login');

    const sent = Object.fromEntries(KEYS.map((k) => [k, 0]));
    const sentAt = Object.fromEntries(KEYS.map((k) => [k, []]));
    const coverage = Object.fromEntries([...KEYS, 'dxcluster'].map((k) => [k, new Coverage()]));
    const saves = [];
    let spots = 0;
    let polls = 0;
    let stop = false;
    const started = Date.now();
    const endAt = started + SECONDS * 1000;

    // Datagrams and spots, paced against the clock so that a slow tick catches up on the next one.
    const sender = (async () => {
      let total = 0;
      while (Date.now() < endAt) {
        const elapsed = (Date.now() - started) / 1000;
        for (; total < Math.floor(elapsed * DATAGRAMS_PER_SECOND); total += 1) {
          const key = KEYS[total % KEYS.length];
          const seq = sent[key]++;
          sentAt[key].push(Date.now());
          tx.send(MODULES[key].make(seq), modules[key].port).catch((err) => problem(`send ${key}: ${err.message}`));
        }
        let lines = '';
        for (; spots < Math.floor(elapsed * SPOTS_PER_SECOND); spots += 1) lines += `${spotLine(spots)}\r\n`;
        if (lines) node.send(lines);
        await sleep(5);
      }
    })();

    const poller = async () => {
      while (!stop) {
        const res = await fetch(`${host.base}/api/status`);
        polls += 1;
        if (res.status !== 200) {
          problem(`status answered ${res.status}: ${await res.text()}`);
          continue;
        }
        const s = await res.json();
        if (!Array.isArray(s.events) || s.events.length > 100) problem(`status carried ${s.events?.length} events`);
        const bySource = {};
        for (const e of s.events) {
          if (!/^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ$/.test(e.time)) problem(`event time ${e.time}`);
          const read = e.source === 'dxcluster' ? readSpot : MODULES[e.source]?.read;
          if (!read) continue;
          if (e.source !== 'dxcluster' && e.data.remote !== `127.0.0.1:${tx.port}`) problem(`remote ${e.data.remote}`);
          if (e.source === 'dxcluster' && e.type !== 'spot') continue;
          const seq = read(e);
          if (seq === null) {
            problem(`unexpected ${e.source} event: ${JSON.stringify(e).slice(0, 300)}`);
            continue;
          }
          (bySource[e.source] ||= []).push(seq);
        }
        for (const [source, seqs] of Object.entries(bySource)) {
          if (seqs.some((v, i) => i > 0 && v <= seqs[i - 1])) problem(`${source} events out of order: ${seqs}`);
          coverage[source].add(seqs);
        }
        await sleep(POLL_PAUSE_MS);
      }
    };

    // Saves of the operator's call sign; every save restarts the UDP listeners.
    const saver = (async () => {
      for (let n = 0; Date.now() + SAVE_EVERY_MS < endAt; n += 1) {
        await sleep(SAVE_EVERY_MS);
        const cfg = await (await fetch(`${host.base}/api/config`)).json();
        const callsign = n % 2 === 0 ? 'K1SOL' : 'K1SOK';
        const from = Date.now();
        const res = await fetch(`${host.base}/api/config`, {
          method: 'POST',
          headers: { 'Content-Type': 'application/json' },
          body: JSON.stringify({ ...cfg, callsign }),
        });
        const reply = await res.json();
        saves.push([from, Date.now()]);
        if (res.status !== 200 || reply.ok !== true) problem(`save answered ${res.status}: ${JSON.stringify(reply)}`);
        const back = await (await fetch(`${host.base}/api/config`)).json();
        if (back.callsign !== callsign) problem(`saved ${callsign}, read back ${back.callsign}`);
      }
    })();

    const pollers = Array.from({ length: POLLERS }, () => poller());
    await sleep(WARM_UP_MS);
    const loaded = processFigures(host.proc.pid);
    await Promise.all([sender, saver]);
    // The last datagrams and spots reach the log, and a few more polls see them.
    await sleep(1000);
    const end = processFigures(host.proc.pid);
    stop = true;
    await Promise.all(pollers);

    // A number lost within a short while of a save fell into a listener restart.
    const inRestart = (t) => saves.some(([a, b]) => t >= a - 50 && t <= b + 250);
    let datagrams = 0;
    let seenTotal = 0;
    let lost = 0;
    let lostInRestarts = 0;
    let unobserved = 0;
    const perModule = [];
    for (const key of KEYS) {
      const t = coverage[key].tally(sent[key]);
      datagrams += sent[key];
      seenTotal += t.seen;
      lost += t.lost.length;
      lostInRestarts += t.lost.filter((s) => inRestart(sentAt[key][s])).length;
      unobserved += t.unobserved;
      perModule.push(`${key} ${t.seen}/${sent[key]}`);
      if (!coverage[key].seen.has(sent[key] - 1) && t.seen < sent[key] * 0.5) problem(`${key}: ${t.seen} of ${sent[key]} seen`);
    }
    const spotTally = coverage.dxcluster.tally(spots);
    const pct = (n, of) => ((100 * n) / Math.max(1, of)).toFixed(2);
    console.log(
      `soak: ${SECONDS} s, ${datagrams} datagrams (${(datagrams / SECONDS).toFixed(0)}/s) over ${KEYS.length} modules, ` +
        `${spots} spot lines, ${polls} status polls, ${saves.length} saves\n` +
        `soak: events seen ${seenTotal} of ${datagrams}; lost ${lost} (${pct(lost, datagrams)} %, ${lostInRestarts} of them ` +
        `while a save restarted the listeners), unobserved between polls ${unobserved} (${pct(unobserved, datagrams)} %)\n` +
        `soak: per module ${perModule.join(', ')}\n` +
        `soak: spots seen ${spotTally.seen} of ${spots}, lost ${spotTally.lost.length}, unobserved ${spotTally.unobserved}\n` +
        `soak: RSS ${idle.rssKiB} KiB idle, ${loaded.rssKiB} KiB after ${WARM_UP_MS} ms of load, ${end.rssKiB} KiB at the end; ` +
        `descriptors ${idle.fds} idle, ${loaded.fds} loaded, ${end.fds} at the end`,
    );

    assert.deepEqual(problems, []);
    assert.deepEqual(spotTally.lost, [], 'the cluster stream lost no line');
    // The kernel may drop outside the restarts too, under overload; more than a twentieth is a fault.
    assert.ok(lost - lostInRestarts <= datagrams * 0.05, `${lost - lostInRestarts} datagrams lost outside restarts`);
    assert.ok(end.rssKiB <= loaded.rssKiB + Math.max(32 * 1024, loaded.rssKiB / 2), 'resident memory stayed flat');
    assert.ok(end.fds <= loaded.fds + 8, 'open descriptors stayed flat');
  } finally {
    await tx.close();
    assert.equal(await host.stop(), 0);
    await node.close();
    home.cleanup();
  }
});
