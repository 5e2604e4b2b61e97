// A private X display for tests of the native window: Xvfb on a display number it picks itself; and a
// display that cannot exist, for tests that need the program to believe in a desktop.
import { spawn } from 'node:child_process';
import { scaled } from './wait.mjs';

export async function startXvfb() {
  const proc = spawn('Xvfb', ['-displayfd', '3', '-screen', '0', '1600x1000x24', '-nolisten', 'tcp'], {
    stdio: ['ignore', 'ignore', 'ignore', 'pipe'],
  });
  const display = await new Promise((resolve, reject) => {
    let text = '';
    proc.stdio[3].on('data', (d) => {
      text += d;
      if (text.includes('\n')) resolve(`:${text.trim()}`);
    });
    proc.on('exit', (code) => reject(new Error(`Xvfb exited with ${code}`)));
    setTimeout(() => reject(new Error('Xvfb did not start')), scaled(30000));
  });
  return {
    display,
    stop: () =>
      new Promise((resolve) => {
        proc.once('exit', resolve);
        proc.kill('SIGTERM');
      }),
  };
}

/**
 * A DISPLAY value that names no X server on any machine: a socket path inside the test's own folder
 * (X clients read a leading path as the server's socket). For tests where the program must see a
 * desktop but never gets one, without guessing at a display number nobody uses.
 */
export function absentDisplay(dir) {
  return `${dir}/no-x-server:0`;
}
