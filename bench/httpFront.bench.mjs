// The HTTP front under load: requests per second and 99th-percentile latency for /api/status and a
// stored file (index.html, 30 KB) at 8 and 64 keep-alive connections, measured with wrk over loopback.
// Usage: node bench/httpFront.bench.mjs [seconds=5]
// LUMIVAR_BENCH_REF=/path/to/other/lumivar measures that build too, in the same run, for comparison.
import { execFileSync, spawnSync } from 'node:child_process';
import { statSync } from 'node:fs';
import path from 'node:path';
import { makeHome, freePort, startHost, hostBinary, repoRoot } from '../host/tests/helpers/host.mjs';

const seconds = Number(process.argv[2] || 5);

if (spawnSync('wrk', ['--version']).error) {
  console.log('BM_http_front: wrk is not installed (scripts/bootstrap installs it); skipped');
  process.exit(0);
}

// wrk prints latencies as "1.23ms", "456.00us" or "1.02s".
function millis(text) {
  const m = text.match(/([\d.]+)(us|ms|s)/);
  const factor = { us: 0.001, ms: 1, s: 1000 }[m[2]];
  return Number(m[1]) * factor;
}

function load(port, route, connections) {
  const threads = Math.min(connections, 4);
  const out = execFileSync('wrk', [`-t${threads}`, `-c${connections}`, `-d${seconds}s`, '--latency', `http://127.0.0.1:${port}${route}`], {
    encoding: 'utf8',
  });
  const rps = Number(out.match(/Requests\/sec:\s+([\d.]+)/)[1]);
  const p99 = millis(out.match(/^\s+99%\s+(\S+)/m)[1]);
  const errors = out.match(/Non-2xx or 3xx responses: (\d+)|Socket errors: (.*)/g);
  return { rps, p99, errors: errors ? errors.join('; ') : '' };
}

async function startOn(binary) {
  const home = makeHome();
  home.writeConfig({ port: await freePort() });
  const host = startHost(home, { binary });
  await host.ready;
  return { host, home };
}

const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];

// The builds take turns figure by figure, three rounds each, and the median is reported, so that a
// busy moment of the machine does not land on one build only.
const builds = [['this', hostBinary]];
if (process.env.LUMIVAR_BENCH_REF) builds.push(['ref', process.env.LUMIVAR_BENCH_REF]);
const running = [];
for (const [label, binary] of builds) running.push({ label, ...(await startOn(binary)) });
console.log(`wrk, ${seconds} s per figure, median of 3 rounds; stored file ${statSync(path.join(repoRoot, 'build', 'static', 'index.html')).size} bytes`);
try {
  for (const route of ['/api/status', '/index.html']) {
    for (const connections of [8, 64]) {
      const rounds = new Map(running.map((r) => [r.label, []]));
      for (let round = 0; round < 3; round++) {
        for (const r of running) rounds.get(r.label).push(load(r.host.port, route, connections));
      }
      for (const [label, results] of rounds) {
        const name = `BM_http_front/${label}${route}/connections:${connections}`;
        const errors = results.map((x) => x.errors).filter(Boolean);
        console.log(
          `${name.padEnd(58)} ${median(results.map((x) => x.rps)).toFixed(0).padStart(7)} req/s  p99 ${median(results.map((x) => x.p99)).toFixed(2).padStart(6)} ms${errors.length ? `  (${errors[0]})` : ''}`,
        );
      }
    }
  }
} finally {
  for (const r of running) {
    await r.host.stop();
    r.home.cleanup();
  }
}
