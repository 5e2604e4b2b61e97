// Starts the real host binary in a temporary home for black-box tests: every folder the host uses
// points into a fresh temporary directory, and the port is one the test chose.
import { spawn } from 'node:child_process';
import { mkdtempSync, mkdirSync, readFileSync, writeFileSync, rmSync, chmodSync } from 'node:fs';
import net from 'node:net';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
export const repoRoot = path.resolve(here, '..', '..', '..');
// LUMIVAR_HOST_BINARY runs the same tests against another build (for example the sanitizer build).
export const hostBinary = process.env.LUMIVAR_HOST_BINARY || path.join(repoRoot, 'build', 'lumivar');

/** Where outside services point by default in tests: a loopback port nothing listens on. */
export const CLOSED_SERVICE = 'http://127.0.0.1:9';

/** A temporary home with the folders the host maps TMPDIR, APPDATA and LOCALAPPDATA onto. */
export function makeHome() {
  const root = mkdtempSync(path.join(os.tmpdir(), 'lumivar-host-'));
  for (const sub of ['tmp', 'appdata', 'localappdata', 'bin']) mkdirSync(path.join(root, sub));
  const env = {
    PATH: `${path.join(root, 'bin')}:${process.env.PATH}`,
    HOME: root,
    TMPDIR: path.join(root, 'tmp'),
    APPDATA: path.join(root, 'appdata'),
    LOCALAPPDATA: path.join(root, 'localappdata'),
    LANG: 'C.UTF-8',
    // Every outside service points at a closed loopback port unless a test gives it a stand-in, so no
    // test can reach a public address even when it switches a service on.
    LUMIVAR_NCSI_URL: CLOSED_SERVICE,
    LUMIVAR_IANA_URL: CLOSED_SERVICE,
    LUMIVAR_NOAA_URL: CLOSED_SERVICE,
    LUMIVAR_NOMINATIM_URL: CLOSED_SERVICE,
    LUMIVAR_QRZ_URL: CLOSED_SERVICE,
    LUMIVAR_HAMQTH_URL: CLOSED_SERVICE,
  };
  // Sanitizer settings reach the host when the tests run against the sanitizer build.
  for (const name of ['ASAN_OPTIONS', 'UBSAN_OPTIONS', 'LSAN_OPTIONS', 'TSAN_OPTIONS']) {
    if (process.env[name]) env[name] = process.env[name];
  }
  return {
    root,
    env,
    configPath: path.join(root, 'appdata', 'ORVEXLumivar', 'integration-config.json'),
    logPath: path.join(root, 'tmp', 'ORVEX_Lumivar.log'),
    writeConfig(obj) {
      mkdirSync(path.dirname(this.configPath), { recursive: true });
      writeFileSync(this.configPath, typeof obj === 'string' ? obj : JSON.stringify(obj));
    },
    readLog() {
      try {
        return readFileSync(this.logPath, 'utf8');
      } catch {
        return '';
      }
    },
    /** Puts a stand-in program on PATH that appends its arguments to `<root>/<name>.calls`. */
    fakeProgram(name) {
      const file = path.join(root, 'bin', name);
      writeFileSync(file, `#!/bin/sh\nprintf '%s\\n' "$*" >> "${path.join(root, name)}.calls"\n`);
      chmodSync(file, 0o755);
      return path.join(root, `${name}.calls`);
    },
    cleanup() {
      rmSync(root, { recursive: true, force: true });
    },
  };
}

/** A TCP port that was free a moment ago. */
export async function freePort() {
  return new Promise((resolve, reject) => {
    const srv = net.createServer();
    srv.once('error', reject);
    srv.listen(0, '127.0.0.1', () => {
      const { port } = srv.address();
      srv.close(() => resolve(port));
    });
  });
}

/** True when nothing listens on the port. */
export async function portIsFree(port) {
  return new Promise((resolve) => {
    const srv = net.createServer();
    srv.once('error', () => resolve(false));
    srv.listen(port, '127.0.0.1', () => srv.close(() => resolve(true)));
  });
}

/**
 * Starts the host. Resolves once it printed its ready line (with `url` and `port`), or once it exited
 * (with `code`), whichever comes first.
 */
export function startHost(home, { args = [], env = {}, browserMode = 'none', binary = hostBinary } = {}) {
  const childEnv = { ...home.env, ORVEX_BROWSER_MODE: browserMode, ...env };
  for (const [k, v] of Object.entries(childEnv)) if (v === undefined) delete childEnv[k];
  const proc = spawn(binary, args, { env: childEnv, stdio: ['ignore', 'pipe', 'pipe'] });
  const host = { proc, stdout: '', stderr: '', url: null, port: null, code: null };
  host.exited = new Promise((resolve) => {
    proc.on('exit', (code, signal) => {
      host.code = code;
      host.signal = signal;
      resolve(code);
    });
  });
  proc.stdout.on('data', (d) => (host.stdout += d));
  proc.stderr.on('data', (d) => (host.stderr += d));
  host.ready = new Promise((resolve) => {
    const check = () => {
      const m = host.stdout.match(/ready at (http:\/\/127\.0\.0\.1:(\d+)\/\?mode=\w+)/);
      if (m) {
        host.url = m[1];
        host.port = Number(m[2]);
        host.base = `http://127.0.0.1:${host.port}`;
        resolve(host);
      }
    };
    proc.stdout.on('data', check);
    host.exited.then(() => resolve(host));
  });
  /** Sends SIGTERM and waits for the exit. */
  host.stop = async () => {
    if (host.code === null && host.signal === undefined) proc.kill('SIGTERM');
    return host.exited;
  };
  return host;
}

/** One request to the host: {status, body}, the body parsed when it is JSON and the text otherwise. */
export async function callHost(host, pathAndQuery, init = {}) {
  const res = await fetch(host.base + pathAndQuery, init);
  const text = await res.text();
  let body = text;
  try {
    body = JSON.parse(text);
  } catch {
    // plain-text replies stay text
  }
  return { status: res.status, body };
}

/** Raw HTTP/1.1 exchange over one socket, for requests fetch() will not send. */
export function rawRequest(port, text, timeoutMs = 3000) {
  return new Promise((resolve) => {
    const sock = net.connect(port, '127.0.0.1');
    let data = '';
    const done = () => {
      sock.destroy();
      resolve(data);
    };
    sock.setTimeout(timeoutMs, done);
    sock.on('data', (d) => (data += d.toString('latin1')));
    sock.on('end', done);
    sock.on('error', done);
    sock.write(text);
  });
}

/**
 * Splits raw HTTP/1.1 replies, one after another as a connection carries them, into status, headers
 * (lower-case names) and body. Replies without Content-Length have no body here (204, 304, HEAD).
 */
export function parseResponses(raw) {
  const out = [];
  let rest = raw;
  while (rest.length > 0) {
    const end = rest.indexOf('\r\n\r\n');
    if (end < 0) break;
    const [statusLine, ...lines] = rest.slice(0, end).split('\r\n');
    const headers = {};
    for (const line of lines) {
      const colon = line.indexOf(':');
      headers[line.slice(0, colon).trim().toLowerCase()] = line.slice(colon + 1).trim();
    }
    const length = Number(headers['content-length'] ?? 0);
    out.push({ status: Number(statusLine.split(' ')[1]), headers, body: rest.slice(end + 4, end + 4 + length) });
    rest = rest.slice(end + 4 + length);
  }
  return out;
}

/**
 * Runs `fn(host, home)` against a host started in a fresh home (config `{ port: <free>, ...config }`, with
 * the modules named in `enabled` switched on), then stops it and removes the home. Other options (env,
 * args, browserMode) go to startHost.
 */
export async function withHost({ enabled = [], config = {}, ...options }, fn) {
  const home = makeHome();
  const modules = { ...Object.fromEntries(enabled.map((key) => [key, { enabled: true }])), ...(config.modules ?? {}) };
  home.writeConfig({ port: await freePort(), ...config, ...(enabled.length || config.modules ? { modules } : {}) });
  const host = startHost(home, options);
  try {
    await host.ready;
    if (!host.port) throw new Error(`host did not start: ${host.stderr}`);
    await fn(host, home);
  } finally {
    await host.stop();
    home.cleanup();
  }
}
