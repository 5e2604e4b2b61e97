// The operator window as an ordinary browser window: the host opens it through the desktop's default
// browser, the page keeps a window session, and the host stops when the operator closes it, exits, or
// switches mode.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync, readFileSync } from 'node:fs';
import { makeHome, freePort, startHost, portIsFree } from '../../../host/tests/helpers/host.mjs';
import { waitFor, within } from '../../../host/tests/helpers/wait.mjs';
import { absentDisplay } from '../../../host/tests/helpers/xvfb.mjs';
import { launchBrowser, waitForStartup } from './helpers/browser.mjs';

let browser;
before(async () => {
  browser = await launchBrowser();
});
after(async () => {
  await browser?.close();
});

// Generous bounds for a host to end or start once it should: reached at once on a quick machine.
const EXIT_MS = 15000;

/**
 * A host in managed mode whose "default browser" records the address; the test opens it in Chromium.
 * `timings` are injected LUMIVAR_TEST_TIMINGS.
 */
async function managedHost(timings) {
  const home = makeHome();
  const calls = home.fakeProgram('xdg-open');
  const port = await freePort();
  home.writeConfig({ port });
  const host = startHost(home, { browserMode: 'default_browser', env: { DISPLAY: absentDisplay(home.root), LUMIVAR_TEST_TIMINGS: timings } });
  await host.ready;
  await waitFor(() => existsSync(calls) && readFileSync(calls, 'utf8').endsWith('\n'), EXIT_MS, 'browser launch');
  const url = readFileSync(calls, 'utf8').trim();
  return { home, host, port, url };
}

test('the server stops a grace after the last window closes; a reload within the grace keeps it', async () => {
  // A reload reopens its session only once the page has started again, which a loaded machine may take
  // longer than the usual 2.5 s over: the grace is widened so that the reload always makes it.
  const grace = 6000;
  const { home, host, url } = await managedHost(`grace=${grace}`);
  try {
    assert.equal(url, `${host.base}/?mode=integration`);
    const page = await browser.newPage();
    await page.goto(url);
    await waitForStartup(page);
    await page.reload();
    await waitForStartup(page);
    assert.equal(await within(host.exited, grace + 1000), 'still running');
    const closedAt = Date.now();
    await page.close({ runBeforeUnload: true });
    assert.equal(await within(host.exited, grace + EXIT_MS), 0);
    const took = Date.now() - closedAt;
    assert.ok(took >= grace - 200, `stopped ${took} ms after the window closed`);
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
    assert.equal(await within(host.exited, EXIT_MS), 0);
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
    assert.equal(await within(host.exited, EXIT_MS), 0);
    await waitFor(async () => {
      try {
        return (await (await fetch(`http://127.0.0.1:${port}/api/version`)).json()).mode === 'safe';
      } catch {
        return false;
      }
    }, 20000, 'relaunch in Safe Mode');
    await fetch(`http://127.0.0.1:${port}/api/exit`, { method: 'POST' });
    await waitFor(() => portIsFree(port), EXIT_MS, 'relaunched host stop');
  } finally {
    await host.stop();
    home.cleanup();
  }
});
