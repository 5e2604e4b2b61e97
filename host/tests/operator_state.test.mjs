// The portable copy of the operator's workspace over HTTP: what is stored and in which form, what is
// refused, concurrent saves, a crash between the two renames, and a damaged file.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync, mkdirSync, readdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { makeHome, freePort, startHost, withHost } from './helpers/host.mjs';

const LIMIT = 2 * 1024 * 1024;

async function call(host, init = {}) {
  const res = await fetch(`${host.base}/api/operator-state`, init);
  const text = await res.text();
  let body = text;
  try {
    body = JSON.parse(text);
  } catch {
    // plain-text errors stay text
  }
  return { status: res.status, type: res.headers.get('content-type'), body };
}

const post = (host, body) => call(host, { method: 'POST', headers: { 'Content-Type': 'application/json' }, body });
const TEXT = 'text/plain; charset=utf-8';

/** Runs fn(host, file) against a host in portable operation; `file` is its operator-state.json. */
async function withPortableHost(fn) {
  const home = makeHome();
  const root = path.join(home.root, 'portable');
  const file = path.join(root, 'Data', 'ORVEX', 'operator-state.json');
  mkdirSync(path.dirname(file), { recursive: true });
  writeFileSync(path.join(path.dirname(file), 'integration-config.json'), JSON.stringify({ port: await freePort() }));
  const host = startHost(home, { env: { ORVEX_PORTABLE_ROOT: root } });
  try {
    await host.ready;
    assert.ok(host.base, `host did not start: ${host.stderr}`);
    await fn(host, file);
  } finally {
    await host.stop();
    home.cleanup();
  }
}

const companions = (file) => readdirSync(path.dirname(file)).filter((n) => n.startsWith('operator-state.json')).sort();

test('portable operation off: GET says so and POST is refused', async () => {
  await withHost({}, async (host) => {
    assert.deepEqual(await call(host), { status: 200, type: 'application/json', body: { portable: false } });
    assert.deepEqual(await post(host, '{"a":1}'), { status: 409, type: TEXT, body: 'portable mode is not active\n' });
    const put = await fetch(`${host.base}/api/operator-state`, { method: 'PUT' });
    assert.deepEqual([put.status, put.headers.get('allow'), await put.text()], [405, 'GET, POST', 'method not allowed\n']);
  });
});

test('a snapshot is stored sorted and indented; wrong bodies are refused and leave the file as it was', async () => {
  await withPortableHost(async (host, file) => {
    assert.deepEqual((await call(host)).body, { portable: true, state: null });
    writeFileSync(file, '');
    assert.deepEqual((await call(host)).body, { portable: true, state: null });

    assert.deepEqual(await post(host, '{"settings":{"z":1,"a":"<b>"},"dxCall":"K1ABC"}'), {
      status: 200, type: 'application/json', body: { ok: true, portable: true },
    });
    const stored = '{\n  "dxCall": "K1ABC",\n  "settings": {\n    "a": "<b>",\n    "z": 1\n  }\n}\n';
    assert.equal(readFileSync(file, 'utf8'), stored);
    assert.deepEqual((await call(host)).body, { portable: true, state: { dxCall: 'K1ABC', settings: { a: '<b>', z: 1 } } });

    // Exactly 2 MiB is taken; one byte more is not read at all.
    const exact = `{"pad":"${'x'.repeat(LIMIT - 10)}"}`;
    assert.equal(Buffer.byteLength(exact), LIMIT);
    assert.equal((await post(host, exact)).status, 200);
    const kept = readFileSync(file, 'utf8');
    for (const [body, status, text] of [
      [`{"pad":"${'x'.repeat(LIMIT - 9)}"}`, 413, 'operator state is too large'],
      ['[1,2]', 400, 'invalid operator-state JSON'],
      ['{"a":', 400, 'invalid operator-state JSON'],
      [`{"a":${'['.repeat(500)}${']'.repeat(500)}}`, 400, 'invalid operator-state JSON'],
    ]) {
      assert.deepEqual(await post(host, body), { status, type: TEXT, body: `${text}\n` }, body.slice(0, 20));
      assert.equal(readFileSync(file, 'utf8'), kept);
    }
    assert.deepEqual(companions(file), ['operator-state.json']);
  });
});

test('concurrent saves leave one whole snapshot and no companion files', async () => {
  await withPortableHost(async (host, file) => {
    const bodies = Array.from({ length: 16 }, (_, i) => JSON.stringify({ writer: i, pad: 'p'.repeat(50000 + i) }));
    const replies = await Promise.all(bodies.map((b) => post(host, b)));
    assert.deepEqual(replies.map((r) => r.status), bodies.map(() => 200));
    const final = JSON.parse(readFileSync(file, 'utf8'));
    assert.equal(final.pad, 'p'.repeat(50000 + final.writer));
    assert.deepEqual((await call(host)).body.state, final);
    assert.deepEqual(companions(file), ['operator-state.json']);
  });
});

test('a crash between the renames is read from the backup; a damaged file reports 500 until the next save', async () => {
  await withPortableHost(async (host, file) => {
    // The old copy was moved to .bak and the new one never took its name.
    writeFileSync(`${file}.bak`, '{\n  "dxCall": "W1BAK"\n}\n');
    writeFileSync(`${file}.new.Ab12Cd`, '{"dxCall": "W1HA');
    assert.deepEqual((await call(host)).body, { portable: true, state: { dxCall: 'W1BAK' } });
    assert.equal((await post(host, '{"dxCall":"W1NEW"}')).status, 200);
    assert.ok(!existsSync(`${file}.bak`));
    assert.deepEqual((await call(host)).body.state, { dxCall: 'W1NEW' });
    rmSync(`${file}.new.Ab12Cd`);

    writeFileSync(file, '{"dxCall": "W1');
    assert.deepEqual(await call(host), { status: 500, type: TEXT, body: 'portable operator state is invalid\n' });
    assert.equal((await post(host, '{"dxCall":"W1FIX"}')).status, 200);
    assert.deepEqual((await call(host)).body.state, { dxCall: 'W1FIX' });
    assert.deepEqual(companions(file), ['operator-state.json']);
  });
});
