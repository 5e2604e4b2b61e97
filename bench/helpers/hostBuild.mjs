// Another build of the host (for example the parent commit's, kept outside the worktree) started the
// way the browser tests start this one: a temporary home, a free port, no window. Benchmarks run the
// same case on both pages to print a same-run reference beside their figure.
import { spawn } from 'node:child_process';
import { freePort, makeHome } from '../../host/tests/helpers/host.mjs';

/**
 * Starts the host binary at `binary`; resolves to {url, base, stop} once it printed its ready line.
 * Throws when it exits first.
 */
export async function startHostBuild(binary) {
  const home = makeHome();
  const port = await freePort();
  home.writeConfig({ port });
  const proc = spawn(binary, [], { env: { ...home.env, ORVEX_BROWSER_MODE: 'none' }, stdio: ['ignore', 'pipe', 'pipe'] });
  const exited = new Promise((resolve) => proc.on('exit', resolve));
  let stdout = '';
  let stderr = '';
  proc.stderr.on('data', (d) => (stderr += d));
  const url = await new Promise((resolve) => {
    proc.stdout.on('data', (d) => {
      stdout += d;
      const m = stdout.match(/ready at (http:\/\/127\.0\.0\.1:\d+\/\?mode=\w+)/);
      if (m) resolve(m[1]);
    });
    exited.then(() => resolve(null));
  });
  const stop = async () => {
    if (proc.exitCode === null && proc.signalCode === null) proc.kill('SIGTERM');
    await exited;
    home.cleanup();
  };
  if (!url) {
    await stop();
    throw new Error(`${binary} did not start: ${stderr}`);
  }
  return { url, base: new URL(url).origin, stop };
}
