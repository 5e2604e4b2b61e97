// A small station network of the test's own: a network namespace that stands for the operator's
// computer, joined by a veth pair to this one, which stands for another computer of the shack. The
// addresses come from 198.18.0.0/15 (set aside for test networks), so nothing outside the pair can be
// reached or disturbed. Needs root and `ip netns`; everything made here is removed again on every way
// out, including a crash of the test process.
import { execFile, execFileSync } from 'node:child_process';
import { randomInt } from 'node:crypto';

const made = new Set();

function ip(...args) {
  return execFileSync('ip', args, { stdio: ['ignore', 'pipe', 'pipe'] }).toString();
}

function removeQuietly(net) {
  for (const args of [['link', 'del', net.peerIf], ['netns', 'del', net.ns]]) {
    try {
      ip(...args);
    } catch {
      // already gone
    }
  }
  made.delete(net);
}

process.on('exit', () => {
  for (const net of [...made]) removeQuietly(net);
});
for (const signal of ['SIGINT', 'SIGTERM']) {
  process.once(signal, () => {
    for (const net of [...made]) removeQuietly(net);
    process.exit(130);
  });
}

/** Why the network cannot be made here (not root, no `ip netns`), or '' when it can. */
export function netnsSkipReason() {
  if (typeof process.getuid !== 'function' || process.getuid() !== 0) return 'needs root to make a network namespace';
  try {
    ip('netns', 'list');
  } catch (err) {
    return `ip netns is unavailable: ${String(err.message).split('\n')[0]}`;
  }
  return '';
}

/**
 * Makes the namespace and the pair. The namespace's side gets `stationAddrs` (two addresses) and its
 * loopback interface up; this side gets `peerAddr`. Resolves to the network; call destroy() when done.
 */
export function createTestNetwork() {
  const tag = `${process.pid.toString(36)}${randomInt(36 ** 4).toString(36)}`.slice(-7);
  // A random /29 of 198.18.0.0/15: .1 and .3 for the station, .2 for the peer.
  const block = randomInt(1 << 14) * 8;
  const octets = (n) => `198.${18 + (block >> 16)}.${(block >> 8) & 255}.${(block & 255) + n}`;
  const net = {
    ns: `lumivar-${tag}`,
    stationIf: `lvs${tag}`,
    peerIf: `lvp${tag}`,
    stationAddrs: [octets(1), octets(3)],
    spareAddr: octets(5),
    peerAddr: octets(2),
  };
  made.add(net);
  try {
    ip('netns', 'add', net.ns);
    ip('netns', 'exec', net.ns, 'ip', 'link', 'set', 'lo', 'up');
    ip('link', 'add', net.peerIf, 'type', 'veth', 'peer', 'name', net.stationIf);
    ip('link', 'set', net.stationIf, 'netns', net.ns);
    for (const a of net.stationAddrs) ip('netns', 'exec', net.ns, 'ip', 'addr', 'add', `${a}/29`, 'dev', net.stationIf);
    ip('netns', 'exec', net.ns, 'ip', 'link', 'set', net.stationIf, 'up');
    ip('addr', 'add', `${net.peerAddr}/29`, 'dev', net.peerIf);
    ip('link', 'set', net.peerIf, 'up');
  } catch (err) {
    removeQuietly(net);
    throw err;
  }
  net.destroy = () => removeQuietly(net);
  /** Runs a program inside the namespace; resolves to its standard output. */
  net.exec = (program, args) =>
    new Promise((resolve, reject) => {
      execFile('ip', ['netns', 'exec', net.ns, program, ...args], { maxBuffer: 1 << 24 }, (err, stdout, stderr) => {
        if (err) reject(new Error(`${err.message}\n${stderr}`));
        else resolve(stdout);
      });
    });
  return net;
}

/**
 * An empty network namespace with only its loopback up: a machine of the test's own, on which every
 * port is free. Run a program in it with `ip netns exec <ns>`; call destroy() when done.
 */
export function createLoopbackOnlyNamespace() {
  const tag = `${process.pid.toString(36)}${randomInt(36 ** 4).toString(36)}`.slice(-7);
  const net = { ns: `lumivar-lo-${tag}`, peerIf: `lvnone${tag}` };
  made.add(net);
  try {
    ip('netns', 'add', net.ns);
    ip('netns', 'exec', net.ns, 'ip', 'link', 'set', 'lo', 'up');
  } catch (err) {
    removeQuietly(net);
    throw err;
  }
  net.destroy = () => removeQuietly(net);
  return net;
}
