// Host start-up: process start → /api/ready answers, and resident memory once idle.
// Usage: node bench/startup.bench.mjs [runs=20]
import { readFileSync } from 'node:fs';
import http from 'node:http';
import { makeHome, freePort, startHost } from '../host/tests/helpers/host.mjs';

const runs = Number(process.argv[2] || 20);

function ready(port) {
  return new Promise((resolve) => {
    const req = http.get({ host: '127.0.0.1', port, path: '/api/ready', agent: false }, (res) => {
      res.resume();
      resolve(res.statusCode === 204);
    });
    req.on('error', () => resolve(false));
  });
}

function rssKiB(pid) {
  const status = readFileSync(`/proc/${pid}/status`, 'utf8');
  return Number(status.match(/VmRSS:\s+(\d+) kB/)[1]);
}

const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];

const times = [];
const rss = [];
for (let i = 0; i < runs; i++) {
  const home = makeHome();
  const port = await freePort();
  home.writeConfig({ port });
  const t0 = process.hrtime.bigint();
  const host = startHost(home);
  while (!(await ready(port))) await new Promise((r) => setImmediate(r));
  times.push(Number(process.hrtime.bigint() - t0) / 1e6);
  await new Promise((r) => setTimeout(r, 1000));
  rss.push(rssKiB(host.proc.pid));
  await host.stop();
  home.cleanup();
}
console.log(`BM_host_startup_to_ready/runs:${runs}  median ${median(times).toFixed(1)} ms  min ${Math.min(...times).toFixed(1)} ms  max ${Math.max(...times).toFixed(1)} ms  (target < 100 ms)`);
console.log(`BM_host_idle_rss/runs:${runs}  median ${(median(rss) / 1024).toFixed(1)} MiB  max ${(Math.max(...rss) / 1024).toFixed(1)} MiB  (target < 15 MiB)`);
