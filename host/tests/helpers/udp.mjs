// UDP senders and receivers for the station-integration tests, and the WSJT-X datagrams of the real
// capture kept in the host's test data. Everything stays on loopback.
import dgram from 'node:dgram';
import { readFileSync } from 'node:fs';
import path from 'node:path';
import { repoRoot } from './host.mjs';

/** The datagrams of the WSJT-X 2.6.1 capture by file name ("0038_Status.bin" → Buffer). */
export function captureDatagrams() {
  const file = path.join(repoRoot, 'host', 'integrations', 'testdata', 'wsjtx-2.6.1-capture.hex');
  const out = new Map();
  for (const line of readFileSync(file, 'utf8').split('\n')) {
    if (!line || line.startsWith('#')) continue;
    const [name, hex] = line.split(' ');
    out.set(name, Buffer.from(hex, 'hex'));
  }
  return out;
}

/** A UDP port that was free a moment ago on 127.0.0.1. */
export async function freeUDPPort() {
  const sock = dgram.createSocket('udp4');
  await new Promise((resolve) => sock.bind(0, '127.0.0.1', resolve));
  const { port } = sock.address();
  await new Promise((resolve) => sock.close(resolve));
  return port;
}

/** A bound sender; `send(bytes, port, address)` resolves once the datagram left. */
export async function udpSender({ multicastInterface } = {}) {
  const sock = dgram.createSocket('udp4');
  await new Promise((resolve) => sock.bind(0, '127.0.0.1', resolve));
  if (multicastInterface) {
    sock.setMulticastInterface(multicastInterface);
    sock.setMulticastLoopback(true);
  }
  return {
    port: sock.address().port,
    send: (bytes, port, address = '127.0.0.1') =>
      new Promise((resolve, reject) => sock.send(bytes, port, address, (err) => (err ? reject(err) : resolve()))),
    close: () => new Promise((resolve) => sock.close(resolve)),
  };
}

/** Polls `check` (async) until it returns a truthy value or the deadline passes; returns that value. */
export async function waitFor(check, { timeoutMs = 20000, stepMs = 50 } = {}) {
  const deadline = Date.now() + timeoutMs;
  for (;;) {
    const value = await check();
    if (value || Date.now() > deadline) return value;
    await new Promise((resolve) => setTimeout(resolve, stepMs));
  }
}
