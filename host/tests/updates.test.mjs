// Update check, download and launch against a manifest server on 127.0.0.1. The desktop's installer is
// a stand-in `xdg-open` on PATH that records what it was given, so each test can tell whether anything
// was started. Nothing here leaves the loopback interface.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { createHash, randomBytes } from 'node:crypto';
import { existsSync, readdirSync, readFileSync, rmSync, statSync, writeFileSync } from 'node:fs';
import http from 'node:http';
import https from 'node:https';
import path from 'node:path';
import { makeHome, freePort, startHost } from './helpers/host.mjs';
import { makeTestCertificate } from './helpers/testCert.mjs';

const sha256 = (bytes) => createHash('sha256').update(bytes).digest('hex');
const CAP = 262144000;

/**
 * A manifest server: `routes` maps a path to (req, res, server) => void. Resolves to {base, hits, close}.
 * With `tls` it serves HTTPS.
 */
async function startUpdateServer(routes, { tls } = {}) {
  const hits = [];
  const sockets = new Set();
  const handler = (req, res) => {
    hits.push(req.url);
    const route = routes[new URL(req.url, 'http://x').pathname];
    if (!route) {
      res.writeHead(404);
      res.end('not here');
      return;
    }
    route(req, res);
  };
  const server = tls ? https.createServer(tls, handler) : http.createServer(handler);
  server.on('connection', (s) => {
    sockets.add(s);
    s.on('close', () => sockets.delete(s));
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  const base = `${tls ? 'https' : 'http'}://127.0.0.1:${server.address().port}`;
  return {
    base,
    hits,
    async close() {
      for (const s of sockets) s.destroy();
      await new Promise((resolve) => server.close(resolve));
    },
  };
}

const json = (value) => (req, res) => {
  res.writeHead(200, { 'Content-Type': 'application/json' });
  res.end(JSON.stringify(value));
};
const bytes = (buf) => (req, res) => {
  res.writeHead(200, { 'Content-Type': 'application/octet-stream', 'Content-Length': buf.length });
  res.end(buf);
};
const redirect = (to) => (req, res) => {
  res.writeHead(302, { Location: to });
  res.end();
};

/** Runs `fn(ctx)` against a host whose updates module is on and whose manifest is `manifestURL`. */
async function withUpdateHost({ manifestURL, env = {}, enabled = true }, fn) {
  const home = makeHome();
  const launched = home.fakeProgram('xdg-open');
  home.writeConfig({ port: await freePort(), modules: { updates: { enabled } }, update_manifest_url: manifestURL });
  const host = startHost(home, { env });
  try {
    await host.ready;
    assert.ok(host.base, `host did not start: ${host.stderr}`);
    const post = async (p) => {
      const res = await fetch(host.base + p, { method: 'POST' });
      const text = await res.text();
      try {
        return { status: res.status, body: JSON.parse(text) };
      } catch {
        return { status: res.status, body: text };
      }
    };
    const updatesDir = path.join(home.root, 'localappdata', 'ORVEXLumivar', 'updates');
    const launches = () => (existsSync(launched) ? readFileSync(launched, 'utf8').split('\n').filter(Boolean) : []);
    const files = () => (existsSync(updatesDir) ? readdirSync(updatesDir).sort() : []);
    await fn({ host, home, post, launches, files, updatesDir });
  } finally {
    await host.stop();
    home.cleanup();
  }
}

const NO_VERIFIED = { status: 409, body: 'No verified installer has been downloaded in this session\n' };

test('a verified installer is checked, downloaded, hashed again and handed to xdg-open; a swapped file is not', async () => {
  const installer = randomBytes(300 * 1024);
  let server;
  server = await startUpdateServer({
    '/manifest.json': (req, res) => json({
      version: 'v1.4.0', release_date: '2026-01-10', notes: 'Faster scoring', size_bytes: installer.length,
      sha256: sha256(installer).toUpperCase(), installer_url: `${server.base}/hop`,
    })(req, res),
    // A redirect within plain loopback HTTP is followed.
    '/hop': (req, res) => redirect(`${server.base}/files/setup.deb`)(req, res),
    '/files/setup.deb': bytes(installer),
  });
  try {
    await withUpdateHost({ manifestURL: `${server.base}/manifest.json` }, async ({ post, launches, files, updatesDir }) => {
      assert.deepEqual(await post('/api/update/launch'), NO_VERIFIED);
      const check = await post('/api/update/check');
      assert.equal(check.status, 200, JSON.stringify(check.body));
      assert.deepEqual(check.body, {
        available: true,
        current_version: '1.3.74',
        manifest: {
          installer_url: `${server.base}/hop`, notes: 'Faster scoring', release_date: '2026-01-10',
          sha256: sha256(installer), size_bytes: installer.length, version: 'v1.4.0',
        },
        verification: 'Installer will be accepted only when its SHA-256 checksum matches this manifest.',
      });

      const down = await post('/api/update/download');
      assert.equal(down.status, 200, JSON.stringify(down.body));
      const final = path.join(updatesDir, 'ORVEX_Lumivar_Setup_v1.4.0.deb');
      assert.deepEqual(down.body, {
        ok: true, path: final, sha256: sha256(installer), size_bytes: installer.length, verified: true, version: 'v1.4.0',
      });
      assert.deepEqual(readFileSync(final), installer);
      assert.deepEqual(files(), ['ORVEX_Lumivar_Setup_v1.4.0.deb']);
      assert.equal(statSync(updatesDir).mode & 0o777, 0o700);
      assert.equal(statSync(final).mode & 0o777, 0o600);

      assert.deepEqual(await post('/api/update/launch'), {
        status: 200,
        body: { message: 'Verified installer launched. Close the analyzer before completing the update.', ok: true },
      });
      assert.deepEqual(launches(), [final]);

      // Replaced after verification: hashed again, refused, and forgotten.
      writeFileSync(final, Buffer.concat([installer.subarray(0, 1000), Buffer.from('tampered')]));
      assert.deepEqual(await post('/api/update/launch'), {
        status: 409,
        body: 'Verified installer no longer matches its SHA-256 checksum; download it again\n',
      });
      assert.deepEqual(await post('/api/update/launch'), NO_VERIFIED);
      // Downloaded again, then deleted before launch.
      assert.equal((await post('/api/update/download')).status, 200);
      rmSync(final);
      assert.deepEqual(await post('/api/update/launch'), { status: 409, body: 'Verified installer is no longer available\n' });
      assert.deepEqual(launches(), [final]);
    });
  } finally {
    await server.close();
  }
});

test('every failed download answers with its reason, keeps no file and launches nothing', async () => {
  const installer = randomBytes(64 * 1024);
  const good = sha256(installer);
  let manifest = {};
  let server;
  server = await startUpdateServer({
    '/manifest.json': (req, res) => json(manifest)(req, res),
    '/ok.deb': bytes(installer),
    '/missing.deb': (req, res) => {
      res.writeHead(404);
      res.end('gone');
    },
    // Declares more than the cap: refused before a byte of body is read.
    '/declared-huge.deb': (req, res) => {
      res.writeHead(200, { 'Content-Length': String(CAP + 1) });
      res.write(installer);
    },
    // No length at all, and one byte more than the cap.
    '/streamed-huge.deb': (req, res) => {
      res.writeHead(200, { 'Content-Type': 'application/octet-stream' });
      const chunk = Buffer.alloc(1 << 20);
      let left = CAP + 1;
      const pump = () => {
        while (left > 0) {
          const piece = left >= chunk.length ? chunk : chunk.subarray(0, left);
          left -= piece.length;
          if (!res.write(piece)) return res.once('drain', pump);
        }
        res.end();
      };
      res.on('error', () => {});
      pump();
    },
    // Sends a little, then nothing for longer than the idle limit.
    '/stalls.deb': (req, res) => {
      res.writeHead(200, { 'Content-Length': String(installer.length) });
      res.write(installer.subarray(0, 1000));
    },
  });
  const cases = [
    [{ version: '1.4.0', sha256: 'b'.repeat(64), installer_url: `${server.base}/ok.deb` },
      502, 'Downloaded installer failed SHA-256 verification and was deleted'],
    [{ version: '1.3.74', sha256: good, installer_url: `${server.base}/ok.deb` }, 409, 'No newer version is available'],
    [{ version: '1.4.0', sha256: good, installer_url: `${server.base}/missing.deb` }, 502, 'Installer download returned HTTP 404'],
    [{ version: '1.4.0', sha256: good, installer_url: `${server.base}/declared-huge.deb` }, 502, 'Installer exceeds the 250 MB safety limit'],
    [{ version: '1.4.0', sha256: good, installer_url: `${server.base}/streamed-huge.deb` }, 502, 'Installer exceeds the 250 MB safety limit'],
    [{ version: '1.4.0', sha256: good, installer_url: `${server.base}/stalls.deb` }, 502, /timed out|too slow/i],
    [{ version: '1.4.0', sha256: good, installer_url: 'http://updates.example.invalid/x.deb' },
      502, 'invalid installer URL: update URLs must use HTTPS'],
    [{ version: '../1.4.0', sha256: good, installer_url: `${server.base}/ok.deb` },
      502, 'Update manifest is missing a valid version, installer_url, or SHA-256 checksum'],
  ];
  try {
    await withUpdateHost(
      { manifestURL: `${server.base}/manifest.json`, env: { LUMIVAR_TEST_TIMINGS: 'update_idle=1000' } },
      async ({ post, launches, files }) => {
        for (const [m, status, text] of cases) {
          manifest = m;
          const r = await post('/api/update/download');
          assert.equal(r.status, status, `${m.installer_url}: ${r.body}`);
          if (text instanceof RegExp) assert.match(r.body, text);
          else assert.equal(r.body, `${text}\n`);
          assert.deepEqual(files(), [], `left behind after ${m.installer_url}`);
          assert.deepEqual(await post('/api/update/launch'), NO_VERIFIED);
        }
        assert.deepEqual(launches(), []);
      },
    );
    await withUpdateHost({ manifestURL: `${server.base}/manifest.json`, enabled: false }, async ({ host, post }) => {
      assert.deepEqual(await post('/api/update/check'), { status: 403, body: 'Update checks are disabled\n' });
      assert.deepEqual(await post('/api/update/download'), { status: 403, body: 'Update checks are disabled\n' });
      const get = await fetch(`${host.base}/api/update/check`);
      assert.deepEqual([get.status, await get.text()], [405, 'POST required\n']);
    });
    await withUpdateHost({ manifestURL: 'http://updates.example.invalid/manifest.json' }, async ({ post }) => {
      assert.deepEqual(await post('/api/update/check'), { status: 502, body: 'update URLs must use HTTPS\n' });
    });
    await withUpdateHost({ manifestURL: '' }, async ({ post }) => {
      assert.deepEqual(await post('/api/update/check'), { status: 502, body: 'No update manifest URL configured\n' });
    });
  } finally {
    await server.close();
  }
});

test('an HTTPS download redirected to plain HTTP is refused, even to this computer', async () => {
  const certificate = makeTestCertificate();
  const installer = randomBytes(4096);
  const plain = await startUpdateServer({ '/setup.deb': bytes(installer) });
  let secure;
  secure = await startUpdateServer({
    '/manifest.json': (req, res) => json({ version: '1.5.0', sha256: sha256(installer), installer_url: `${secure.base}/latest` })(req, res),
    '/latest': (req, res) => redirect('/stable')(req, res), // https to https: followed
    '/stable': redirect(`${plain.base}/setup.deb`), // https to http: refused
  }, { tls: certificate.tls });
  try {
    await withUpdateHost({ manifestURL: `${secure.base}/manifest.json`, env: { LUMIVAR_CA_FILE: certificate.cert } }, async ({ post, launches, files }) => {
      assert.equal((await post('/api/update/check')).body.available, true);
      assert.deepEqual(await post('/api/update/download'), {
        status: 502,
        body: 'redirect refused: update URLs must use HTTPS\n',
      });
      assert.deepEqual(secure.hits.filter((h) => h !== '/manifest.json'), ['/latest', '/stable']);
      assert.deepEqual(plain.hits, []);
      assert.deepEqual(files(), []);
      assert.deepEqual(launches(), []);
    });
  } finally {
    await secure.close();
    await plain.close();
    certificate.cleanup();
  }
});

test('a second download while one runs is refused; the first completes', async () => {
  const installer = randomBytes(128 * 1024);
  let release;
  const gate = new Promise((resolve) => {
    release = resolve;
  });
  let server;
  server = await startUpdateServer({
    '/manifest.json': (req, res) => json({ version: '2.0', sha256: sha256(installer), installer_url: `${server.base}/slow.deb` })(req, res),
    '/slow.deb': async (req, res) => {
      res.writeHead(200, { 'Content-Length': String(installer.length) });
      res.write(installer.subarray(0, 1024));
      await gate;
      res.end(installer.subarray(1024));
    },
  });
  try {
    await withUpdateHost({ manifestURL: `${server.base}/manifest.json` }, async ({ post, files }) => {
      const first = post('/api/update/download');
      const deadline = Date.now() + 15000;
      while (!server.hits.includes('/slow.deb') && Date.now() < deadline) await new Promise((r) => setTimeout(r, 20));
      assert.deepEqual(await post('/api/update/download'), { status: 409, body: 'An installer download is already running\n' });
      release();
      const done = await first;
      assert.equal(done.status, 200, JSON.stringify(done.body));
      assert.deepEqual(files(), ['ORVEX_Lumivar_Setup_v2.0.deb']);
    });
  } finally {
    release();
    await server.close();
  }
});
