// The FLDigi connector against the real FLDigi, run headless under xvfb-run with its own configuration
// folder and XML-RPC port: the host polls it, tests it, and writes a call and grid into its log fields.
// When FLDigi does not come up on this machine the test is skipped with the reason; the connector's
// stand-in tests (host/integrations/fldigi_connector_test.cpp) still run.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { spawn, spawnSync } from 'node:child_process';
import { mkdtempSync, mkdirSync, rmSync, writeFileSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { makeHome, freePort, startHost } from './helpers/host.mjs';
import { waitFor, within } from './helpers/wait.mjs';

const START_LIMIT_MS = 45000;

function rpcBody(method, param) {
  const params = param === undefined ? '' : `<params><param><value>${param}</value></param></params>`;
  return `<?xml version="1.0"?><methodCall><methodName>${method}</methodName>${params}</methodCall>`;
}

async function rpc(port, method, param) {
  const res = await fetch(`http://127.0.0.1:${port}/RPC2`, {
    method: 'POST',
    headers: { 'Content-Type': 'text/xml' },
    body: rpcBody(method, param),
    signal: AbortSignal.timeout(3000),
  });
  return res.text();
}

/** FLDigi under xvfb-run in a folder of its own; resolves to {port, stop} or {skip: reason}. */
async function startFLDigi() {
  if (spawnSync('sh', ['-c', 'command -v fldigi && command -v xvfb-run']).status !== 0) return { skip: 'fldigi or xvfb-run is not installed' };
  const root = mkdtempSync(path.join(os.tmpdir(), 'lumivar-fldigi-'));
  const config = path.join(root, 'config');
  mkdirSync(config);
  mkdirSync(path.join(root, 'home'));
  // Any saved defaults file keeps FLDigi from opening its first-run wizard.
  writeFileSync(path.join(config, 'fldigi_def.xml'), '<?xml version="1.0" encoding="UTF-8"?>\n<FLDIGI_DEFS>\n</FLDIGI_DEFS>\n');
  const port = await freePort();
  const proc = spawn('xvfb-run', ['-a', 'fldigi', '--config-dir', config, '--home-dir', path.join(root, 'home'), '--xmlrpc-server-port', String(port)], {
    stdio: 'ignore',
    detached: true,
    env: { ...process.env, HOME: root },
  });
  const exited = new Promise((resolve) => proc.on('exit', resolve));
  const stop = async () => {
    await rpc(port, 'fldigi.terminate', '<i4>0</i4>').catch(() => {});
    if ((await within(exited, 10000)) === 'still running') {
      try {
        process.kill(-proc.pid, 'SIGTERM');
      } catch {
        // already gone
      }
      await within(exited, 5000);
    }
    rmSync(root, { recursive: true, force: true });
  };
  try {
    await waitFor(async () => (await rpc(port, 'fldigi.name_version').catch(() => '')).includes('fldigi'), START_LIMIT_MS, 'FLDigi XML-RPC', 250);
  } catch (err) {
    await stop();
    return { skip: `FLDigi did not come up: ${err.message}` };
  }
  return { port, stop };
}

test('the host follows the real FLDigi and writes a call and grid into it', async (t) => {
  const fl = await startFLDigi();
  if (fl.skip) {
    t.skip(fl.skip);
    return;
  }
  const home = makeHome();
  let host;
  try {
    home.writeConfig({
      port: await freePort(),
      active_logger: 'fldigi',
      logger_auto_start: true,
      modules: { fldigi: { enabled: true, address: '127.0.0.1', port: fl.port, poll_ms: 500 } },
    });
    host = startHost(home);
    await host.ready;
    assert.ok(host.url, `host did not start: ${host.stderr}`);
    const status = async () => (await fetch(`${host.base}/api/status`)).json();
    const post = async (route, body) => {
      const res = await fetch(`${host.base}${route}`, { method: 'POST', headers: { 'Content-Type': 'application/json' }, body: JSON.stringify(body) });
      return { status: res.status, body: await res.text() };
    };

    await waitFor(async () => {
      const s = await status();
      return s.logger_status.fldigi === 'connected' && s.events.some((e) => e.source === 'fldigi');
    }, 30000, 'a first FLDigi contact');
    const first = (await status()).events.filter((e) => e.source === 'fldigi');
    assert.equal(first.length, 1, 'an idle FLDigi is reported once');
    assert.equal(first[0].type, 'contact');
    assert.ok(first[0].data.frequency > 1000000, 'the rig frequency in hertz');
    assert.match(first[0].data.modem_name, /\S/);

    const tested = await post('/api/logger/test', { name: 'fldigi', module: { address: '127.0.0.1', port: fl.port } });
    assert.equal(tested.status, 200, tested.body);
    assert.match(JSON.parse(tested.body).version, /^fldigi \d/);

    const sent = await post('/api/logger/send', { name: 'fldigi', call: 'K1<A&B>', grid: 'FN42' });
    assert.equal(sent.status, 200, sent.body);
    // The escaped text arrived as the operator typed it, and the change came back as one new event.
    // FLDigi answers log.set_call at once and fills its log fields later on its window thread, so a read
    // straight after the send can still see the old, empty field: wait for the field, not for the answer.
    await waitFor(async () => /<value>K1&lt;A&amp;B&gt;<\/value>/.test(await rpc(fl.port, 'log.get_call')), 10000, 'the call in FLDigi\'s log field');
    await waitFor(async () => /<value>FN42<\/value>/.test(await rpc(fl.port, 'log.get_locator')), 10000, 'the grid in FLDigi\'s log field');
    await waitFor(async () => (await status()).logger_contacts.fldigi?.callsign === 'K1<A&B>', 30000, 'the new call in the contact table');
    assert.equal((await status()).logger_contacts.fldigi.grid, 'FN42');
  } finally {
    if (host) await host.stop();
    home.cleanup();
    await fl.stop();
  }
});
