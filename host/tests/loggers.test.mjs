// Logger connectors in the running host: stopping the host while the N3FJP connector waits on a
// connect that never completes ends at once, not when the dial gives up.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { spawn, spawnSync } from 'node:child_process';
import { makeHome, freePort, startHost } from './helpers/host.mjs';
import { waitFor, within } from './helpers/wait.mjs';

// A listener whose accept queue is full: the kernel drops further handshakes, so a connect to it
// hangs. Prints its port, then holds until its standard input closes.
const HANGING_LISTENER = `
import socket, sys
s = socket.socket(); s.bind(('127.0.0.1', 0)); s.listen(0)
port = s.getsockname()[1]
held = []
for _ in range(16):
    c = socket.socket(); c.setblocking(False)
    try: c.connect(('127.0.0.1', port))
    except BlockingIOError: pass
    held.append(c)
print(port, flush=True)
sys.stdin.read()
`;

test('shutdown while the N3FJP connector is mid-connect ends within the graceful stop', async (t) => {
  if (spawnSync('python3', ['-c', 'pass']).status !== 0) {
    t.skip('python3 is not installed; the connector unit test covers closing mid-connect');
    return;
  }
  const listener = spawn('python3', ['-c', HANGING_LISTENER], { stdio: ['pipe', 'pipe', 'ignore'] });
  const port = await new Promise((resolve) => listener.stdout.once('data', (d) => resolve(Number(String(d).trim()))));
  const home = makeHome();
  try {
    home.writeConfig({
      port: await freePort(),
      active_logger: 'n3fjp',
      logger_auto_start: true,
      modules: { n3fjp: { enabled: true, address: '127.0.0.1', port } },
    });
    // The dial would wait a minute; the stop must not.
    const host = startHost(home, { env: { LUMIVAR_TEST_TIMINGS: 'n3fjp_dial=60000' } });
    await host.ready;
    assert.ok(host.url, `host did not start: ${host.stderr}`);
    const status = async () => (await fetch(`${host.base}/api/status`)).json();
    await waitFor(async () => (await status()).logger_status.n3fjp === 'connecting', 20000, 'the N3FJP dial');
    const began = Date.now();
    host.proc.kill('SIGTERM');
    assert.notEqual(await within(host.exited, 20000), 'still running');
    const took = Date.now() - began;
    assert.ok(took < 10000, `the host took ${took} ms to stop`);
    assert.equal(host.code, 0);
  } finally {
    listener.stdin.end();
    listener.kill();
    home.cleanup();
  }
});
