// Shared set-up for browser tests and tools: the real host in a temporary home, and Debian's Chromium
// driven by playwright-core with a fresh profile. Nothing here reaches beyond 127.0.0.1.
import { chromium } from 'playwright-core';
import { cpSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { pathToFileURL } from 'node:url';
import { makeHome, freePort, startHost, repoRoot } from '../../../../host/tests/helpers/host.mjs';
import { scaled } from '../../../../host/tests/helpers/wait.mjs';

export const CHROMIUM_PATH = '/usr/bin/chromium';
export const CHROMIUM_ARGS = [
  '--headless',
  '--no-sandbox',
  '--disable-gpu',
  '--disable-quic',
  '--no-first-run',
  '--disable-background-networking',
  '--disable-component-update',
  '--disable-sync',
];
export const STATIC_DIR = path.join(repoRoot, 'build', 'static');

/**
 * Starts the host in a temporary home on a free port, with extra environment `env` (service stand-ins).
 * Resolves to {host, home, base, url, stop}; `url` is the address the host announced (with its
 * ?mode=...). Throws when the host did not come up.
 */
export async function startTestHost({ config = {}, args = [], env = {} } = {}) {
  const home = makeHome();
  const port = await freePort();
  home.writeConfig({ port, ...config });
  const host = startHost(home, { args, env });
  await host.ready;
  if (!host.url) {
    await host.stop();
    home.cleanup();
    throw new Error(`host did not start (exit ${host.code}): ${host.stderr}`);
  }
  return {
    host,
    home,
    base: host.base,
    url: host.url,
    async stop() {
      await host.stop();
      home.cleanup();
    },
  };
}

/**
 * Launches Chromium with a fresh profile folder. Resolves to {context, newPage, close}; pages are
 * 1440×900 unless `viewport` says otherwise, at `deviceScaleFactor` device pixels per CSS pixel.
 */
export async function launchBrowser({ viewport = { width: 1440, height: 900 }, deviceScaleFactor = 1 } = {}) {
  const userDataDir = mkdtempSync(path.join(os.tmpdir(), 'lumivar-chromium-'));
  const context = await chromium.launchPersistentContext(userDataDir, {
    executablePath: CHROMIUM_PATH,
    headless: true,
    args: CHROMIUM_ARGS,
    viewport,
    deviceScaleFactor,
  });
  // Playwright's waits only bound a hang here: generous, and longer by the slow-machine factor.
  context.setDefaultTimeout(scaled(60000));
  context.setDefaultNavigationTimeout(scaled(60000));
  return {
    context,
    /** A new page that records console errors and uncaught exceptions in `page.errors`. */
    async newPage() {
      const page = await context.newPage();
      page.errors = [];
      page.on('console', (msg) => {
        if (msg.type() === 'error') page.errors.push(msg.text());
      });
      page.on('pageerror', (err) => page.errors.push(String(err)));
      return page;
    },
    async close() {
      await context.close();
      rmSync(userDataDir, { recursive: true, force: true });
    },
  };
}

/** A temporary copy of the built page files, as a Local / Offline folder. Returns {dir, url(query), cleanup}. */
export function offlineCopy() {
  const dir = mkdtempSync(path.join(os.tmpdir(), 'lumivar-offline-'));
  cpSync(STATIC_DIR, dir, { recursive: true });
  // What the host writes beside the offline page: the place database as a script (a page opened from
  // disk may not fetch a file).
  const places = readFileSync(path.join(STATIC_DIR, 'places.bin')).toString('base64');
  writeFileSync(path.join(dir, 'places.js'), `window.ORVEX_PLACE_BYTES = "${places}";\n`);
  const index = pathToFileURL(path.join(dir, 'index.html')).href;
  return {
    dir,
    url: (query = '') => index + query,
    cleanup: () => rmSync(dir, { recursive: true, force: true }),
  };
}

/** Status line after start-up in a served page with no internet service switched on. */
export const LOCAL_READY = 'Local operation is ready. GPS and local logger functions remain available.';

/**
 * Waits until start-up finished: the status left "Starting…" and the integration start-up (the host's
 * configuration, then the online services) has written its last status.
 */
export async function waitForStartup(page) {
  await page.waitForFunction(() => {
    const t = document.getElementById('statusText')?.textContent;
    return t && t !== 'Starting…' && document.body.dataset.integrations === 'ready';
  });
}

/** The local-storage key under which the page keeps its workspace. */
export const WORKSPACE_KEY = 'orvex-lumivar-v042';

/**
 * Makes every page load of `page` start from a saved workspace: the snapshot (an object) is written
 * under the workspace's storage key before any script of the page runs.
 */
export async function seedWorkspace(page, snapshot) {
  await page.addInitScript(
    ([key, text]) => {
      try {
        localStorage.setItem(key, text);
      } catch {
        // a document without storage (about:blank) keeps none
      }
    },
    [WORKSPACE_KEY, JSON.stringify(snapshot)],
  );
}

const quietIcons = new WeakSet();

/**
 * Opens the host's page on a stored workspace text (null: none stored, so the page starts afresh) and
 * waits for start-up. Unlike seedWorkspace it stores the text once, so a reload keeps what the page
 * saved. The text is written from another page of the same origin, because the application saves its
 * own workspace when it unloads. Pages of one browser share their storage: a test that must not see
 * another's workspace opens its page with null.
 */
export async function openOnWorkspace(page, server, text) {
  if (!quietIcons.has(page)) {
    // The JSON page has no icon of its own; keep the browser's icon request from showing as an error.
    await page.route('**/favicon.ico', (route) => route.fulfill({ status: 204 }));
    quietIcons.add(page);
  }
  await page.goto(`${server.base}/api/version`);
  await page.evaluate(([key, t]) => (t === null ? localStorage.removeItem(key) : localStorage.setItem(key, t)), [WORKSPACE_KEY, text]);
  await page.goto(server.url);
  await waitForStartup(page);
}

/** The workspace the page saved last, as an object (null when none). */
export function savedWorkspace(page) {
  return page.evaluate((key) => JSON.parse(localStorage.getItem(key)), WORKSPACE_KEY);
}

/** Types a text into an endpoint field ("origin" or "destination") and presses its Resolve button (or Enter). */
export async function resolveEndpoint(page, which, text, { enter = false } = {}) {
  const field = `#${which}Input`;
  // A stale status from the previous step must not pass for this one's outcome.
  await page.evaluate(() => {
    document.getElementById('statusText').textContent = '';
  });
  await page.fill(field, text);
  if (enter) await page.press(field, 'Enter');
  else await page.click(which === 'origin' ? '#resolveOriginBtn' : '#resolveDestinationBtn');
}

/** The solar record browser tests answer /api/solar with, so that no page waits on the real service. */
export const TEST_SOLAR = Object.freeze({ f107: 150, kp: 2, ap: 7, source: 'NOAA SWPC observed', timestamp: '2025-06-21T15:00:00Z', forecast: false });

/**
 * A new page of `browser` on the host's page, started from the workspace `snapshot` (seedWorkspace),
 * with /api/solar answered by TEST_SOLAR and every dialog accepted and its message kept in
 * `page.dialogs`. Resolves once start-up finished.
 */
export async function openSeededPage(browser, server, snapshot) {
  const page = await browser.newPage();
  await page.route('**/api/solar**', (route) => route.fulfill({ status: 200, contentType: 'application/json', body: JSON.stringify(TEST_SOLAR) }));
  page.dialogs = [];
  page.on('dialog', async (d) => {
    page.dialogs.push(d.message());
    await d.accept();
  });
  await seedWorkspace(page, snapshot);
  await page.goto(server.url);
  await waitForStartup(page);
  return page;
}

/**
 * Saves the host's settings with `changes` over them, as the settings form does (secrets such as
 * callbook passwords are then held by the host). Resolves to the reply's status code.
 */
export async function saveHostConfig(server, changes) {
  const config = await (await fetch(`${server.base}/api/config`)).json();
  const reply = await fetch(`${server.base}/api/config`, {
    method: 'POST',
    headers: { 'Content-Type': 'application/json' },
    body: JSON.stringify({ ...config, ...changes }),
  });
  return reply.status;
}

/** Waits until the status line reads exactly `text`. */
export async function waitForStatus(page, text) {
  await page.waitForFunction((t) => document.getElementById('statusText').textContent === t, text);
}
