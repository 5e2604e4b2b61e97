// A GPS receiver stand-in on a pseudo-terminal (nmea_receiver.py beside this file), driven from tests:
// it can be unplugged and plugged back, and told to answer only at one line speed.
import { spawn } from 'node:child_process';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
const script = path.join(here, 'nmea_receiver.py');

/** Polls `fn` until it returns a truthy value (which is returned) or `timeoutMs` passes (which throws). */
export async function waitUntil(fn, timeoutMs = 15000, what = 'condition') {
  const deadline = Date.now() + timeoutMs;
  let last;
  while (Date.now() < deadline) {
    last = await fn();
    if (last) return last;
    await new Promise((r) => setTimeout(r, 50));
  }
  throw new Error(`timed out waiting for ${what}${last === undefined ? '' : `; last: ${JSON.stringify(last)}`}`);
}

/**
 * Starts the stand-in with its device link at `link`. Options: `baud` (answer only at this speed),
 * `replay` (a capture file to send in a loop), `interval` (ms between epochs), `lat`, `lon`.
 * Resolves once the link exists.
 */
export async function startReceiver(link, { baud, replay, interval = 200, lat, lon } = {}) {
  const args = [script, '--link', link, '--interval', String(interval)];
  if (baud) args.push('--baud', String(baud));
  if (replay) args.push('--replay', replay);
  if (lat !== undefined) args.push('--lat', String(lat), '--lon', String(lon));
  const proc = spawn('python3', args, { stdio: ['pipe', 'pipe', 'pipe'] });
  const receiver = { proc, output: '', errors: '' };
  proc.stdout.on('data', (d) => (receiver.output += d));
  proc.stderr.on('data', (d) => (receiver.errors += d));
  const exited = new Promise((resolve) => proc.on('exit', resolve));
  /** Waits until the stand-in has said `text` `count` times in all. */
  receiver.said = (text, count = 1) =>
    waitUntil(() => receiver.output.split(text).length - 1 >= count, 10000, `receiver to say ${text}`);
  receiver.command = (line) => proc.stdin.write(`${line}\n`);
  receiver.unplug = async () => {
    const before = receiver.output.split('unplugged').length - 1;
    receiver.command('unplug');
    await receiver.said('unplugged', before + 1);
  };
  receiver.plug = async () => {
    const before = receiver.output.split('plugged /').length - 1;
    receiver.command('plug');
    await receiver.said('plugged /', before + 1);
  };
  receiver.stop = async () => {
    if (proc.exitCode === null) receiver.command('quit');
    const timer = setTimeout(() => proc.kill('SIGKILL'), 5000);
    await exited;
    clearTimeout(timer);
  };
  await Promise.race([
    receiver.said('plugged /'),
    exited.then(() => {
      throw new Error(`receiver stand-in did not start: ${receiver.errors}`);
    }),
  ]);
  return receiver;
}
