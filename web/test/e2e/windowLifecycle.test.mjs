// The operator window as an ordinary browser window: the host opens it through the desktop's default
// browser, the page keeps a window session, and the host stops when the operator closes it, exits, or
// switches mode.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync, readFileSync } from 'node:fs';
import { makeHome, freePort, startHost, portIsFree } from '../../../host/tests/helpers/host.mjs';
import { launchBrowser, waitForStartup } from './helpers/browser.mjs';

let browser;
before(async () => {
  browser = await launchBrowser();
});
after(async () => {
  await browser?.close();
});

const within = (promise, ms) => Promise.race([promise, new Promise((r) => setTimeout(() => r('still running'), ms))]);

async function waitFor(cond, ms, what) {
  const end = Date.now() + ms;
  while (!(await cond())) {
    if (Date.now() > end) throw new Error(`${what} did not happen in time`);
    await new Promise((r) => setTimeout(r, 50));
  }
}

/** A host in managed mode whose "default browser" records the address; the test opens it in Chromium. */
async function managedHost() {
  const home = makeHome();
  const calls = home.fakeProgram('xdg-open');
  const port = await freePort();
  home.writeConfig({ port });
  const host = startHost(home, { browserMode: 'default_browser', env: { DISPLAY: ':77' } });
  await host.ready;
  await waitFor(() => existsSync(calls), 5000, 'browser launch');
  const url = readFileSync(calls, 'utf8').trim();
  return { home, host, port, url };
}

test('the server stops about 2.5 s after the last window closes; a reload keeps it', async () => {
  const { home, host, url } = await managedHost();
  try {
    assert.equal(url, `${host.base}/?mode=integration`);
    const page = await browser.newPage();
    await page.goto(url);
    await waitForStartup(page);
    await page.reload();
    await waitForStartup(page);
    assert.equal(await within(host.exited, 3500), 'still running');
    const closedAt = Date.now();
    await page.close({ runBeforeUnload: true });
    assert.equal(await within(host.exited, 8000), 0);
    const took = Date.now() - closedAt;
    assert.ok(took >= 2300 && took < 6000, `stopped ${took} ms after the window closed`);
    assert.match(home.readLog(), /last local operator window closed; stopping integration server/);
  } finally {
    await host.stop();
    home.cleanup();
  }
});

test('Exit asks first, then stops the host', async () => {
  const { home, host, url } = await managedHost();
  try {
    const page = await browser.newPage();
    await page.goto(url);
    await waitForStartup(page);
    const dialogs = [];
    page.on('dialog', (d) => {
      dialogs.push(d.message());
      if (dialogs.length === 1) d.dismiss();
      else d.accept();
    });
    await page.evaluate(() => document.querySelector('[data-action="integrations"]').click());
    await page.click('#exitAppBtn'); // dismissed: nothing happens
    assert.equal(await within(host.exited, 800), 'still running');
    await page.click('#exitAppBtn');
    assert.equal(await within(host.exited, 4000), 0);
    assert.deepEqual(dialogs, [
      'Exit LUMIVAR by ORVEX? The local service will stop after the final application window closes.',
      'Exit LUMIVAR by ORVEX? The local service will stop after the final application window closes.',
    ]);
    assert.doesNotMatch(home.readLog(), /last local operator window closed/);
  } finally {
    await host.stop();
    home.cleanup();
  }
});

test('Switch Mode restarts the application in the chosen mode', async () => {
  const { home, host, port, url } = await managedHost();
  try {
    const page = await browser.newPage();
    await page.goto(url);
    await waitForStartup(page);
    const dialogs = [];
    page.on('dialog', (d) => {
      dialogs.push(d.message());
      d.accept();
    });
    await page.evaluate(() => document.querySelector('[data-action="integrations"]').click());
    assert.equal(await page.inputValue('#operatingModeSelect'), 'integration');
    await page.click('#switchModeBtn');
    assert.equal(await page.textContent('#statusText'), 'Already running in Integration / Online Mode.');
    await page.selectOption('#operatingModeSelect', 'safe');
    await page.click('#switchModeBtn');
    assert.deepEqual(dialogs, ['Switch from Integration / Online Mode to Safe Mode? The application window will restart.']);
    assert.equal(await within(host.exited, 4000), 0);
    await waitFor(async () => {
      try {
        return (await (await fetch(`http://127.0.0.1:${port}/api/version`)).json()).mode === 'safe';
      } catch {
        return false;
      }
    }, 8000, 'relaunch in Safe Mode');
    await fetch(`http://127.0.0.1:${port}/api/exit`, { method: 'POST' });
    await waitFor(() => portIsFree(port), 5000, 'relaunched host stop');
  } finally {
    await host.stop();
    home.cleanup();
  }
});
