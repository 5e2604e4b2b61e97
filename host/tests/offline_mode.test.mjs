// Local / Offline Mode on a machine without a desktop: no window can open, so the host prints the file
// to open, the way the server modes print their address, and leaves the copied page in place.
import test from 'node:test';
import assert from 'node:assert/strict';
import { existsSync } from 'node:fs';
import { fileURLToPath } from 'node:url';
import { makeHome, startHost } from './helpers/host.mjs';

test('--offline-mode without a desktop prints the file URL of the copied page and exits 0', async () => {
  const home = makeHome();
  try {
    const host = startHost(home, { args: ['--offline-mode'], env: { DISPLAY: undefined, WAYLAND_DISPLAY: undefined } });
    assert.equal(await host.exited, 0);
    const m = host.stdout.match(/Open (file:\/\/\S+\/index\.html\?mode=offline) in a browser\./);
    assert.ok(m, `no file URL in: ${host.stdout}`);
    const file = fileURLToPath(m[1].replace(/\?.*$/, ''));
    assert.ok(file.startsWith(home.env.LOCALAPPDATA), file);
    assert.ok(existsSync(file));
  } finally {
    home.cleanup();
  }
});
