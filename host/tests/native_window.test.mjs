// The native operator window under a private X display: it opens on the server, the page gets its three
// host functions, links leave for the desktop browser, and the window and the server stop together.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import http from 'node:http';
import { existsSync, readFileSync, realpathSync } from 'node:fs';
import path from 'node:path';
import { makeHome, freePort, startHost, hostBinary } from './helpers/host.mjs';
import { startXvfb, absentDisplay } from './helpers/xvfb.mjs';
import { waitFor, within, scaled, HANG_MS } from './helpers/wait.mjs';
import { inspectorEnv, inspectableDocuments, evaluateIn } from './helpers/inspector.mjs';

// The diagnostic helpers lie beside the program, and the messages name them by that path.
const helperDir = realpathSync(path.dirname(hostBinary));

let xvfb;
before(async () => {
  xvfb = await startXvfb();
});
after(async () => {
  await xvfb?.stop();
});

/** A loopback server for the test page; it records what the page reports at /report. */
async function pageServer(html, { answer = true } = {}) {
  const reports = [];
  const server = http.createServer((req, res) => {
    if (!answer) return; // never answers: the window's first navigation times out
    if (req.url.startsWith('/report')) {
      let body = '';
      req.on('data', (d) => (body += d));
      req.on('end', () => {
        reports.push(JSON.parse(body));
        res.end('ok');
      });
      return;
    }
    res.setHeader('Content-Type', 'text/html; charset=utf-8');
    res.end(html);
  });
  await new Promise((r) => server.listen(0, '127.0.0.1', r));
  return { server, reports, url: `http://127.0.0.1:${server.address().port}/page`, close: () => server.close() };
}

// The window gives up on a first navigation after 15 s and shows its diagnostic page instead. A loaded
// machine can take longer to load the page, so tests that expect the page move that limit out of reach;
// the test of the time-out sets its own.
const PATIENT_WINDOW = `navigation=${scaled(HANG_MS)}`;

function nativeHost(home, env = {}) {
  return startHost(home, { browserMode: 'webview2', env: { DISPLAY: xvfb.display, LUMIVAR_TEST_TIMINGS: PATIENT_WINDOW, ...env } });
}

test('the native window opens on the real server and closes with it', async () => {
  const home = makeHome();
  home.writeConfig({ port: await freePort() });
  const host = nativeHost(home);
  await host.ready;
  await waitFor(() => /native WebView2 navigation completed successfully: http:\/\/127\.0\.0\.1:\d+\/\?mode=integration/.test(home.readLog()), HANG_MS, 'first navigation');
  host.proc.kill('SIGTERM'); // the shutdown signal closes the window
  assert.equal(await host.exited, 0);
  assert.match(home.readLog(), /native WebView2 operator window closed/);
  home.cleanup();
});

test('page functions: markers, external links, and closing the window stops the server', async () => {
  const page = await pageServer(`<!doctype html><html><body>
<a id="ext" href="https://127.0.0.2:9/elsewhere">elsewhere</a>
<a id="ftp" href="ftp://127.0.0.1/file">ftp</a>
<a id="mail" href="mailto:k1abc@127.0.0.1">mail</a>
<a id="blob" download="x.txt">download</a>
<script>
async function report(what) { await fetch('/report', { method: 'POST', body: JSON.stringify(what) }); }
(async () => {
  await report({ native: window.__ORVEX_NATIVE_WEBVIEW2__, host: window.__ORVEX_NATIVE_HOST__,
    fns: ['orvexOpenExternal', 'orvexCloseWindow', 'orvexSwitchMode'].map((n) => typeof window[n]) });
  document.getElementById('ext').click();
  document.getElementById('ftp').click();
  document.getElementById('mail').click();
  const rejected = await window.orvexOpenExternal('ftp://127.0.0.1/x').then(() => 'resolved', (e) => e.message);
  const badMode = await window.orvexSwitchMode('turbo').then(() => 'resolved', (e) => e.message);
  await new Promise((r) => setTimeout(r, 500));
  await report({ still: location.pathname, rejected, badMode });
  await window.orvexCloseWindow();
})();
</script></body></html>`);
  const home = makeHome();
  const calls = home.fakeProgram('xdg-open');
  home.writeConfig({ port: await freePort() });
  const host = nativeHost(home, { LUMIVAR_TEST_WINDOW_URL: page.url });
  try {
    await host.ready;
    assert.equal(await within(host.exited, HANG_MS), 0);
    assert.deepEqual(page.reports[0], { native: true, host: 'webview2', fns: ['function', 'function', 'function'] });
    assert.deepEqual(page.reports[1], {
      still: '/page',
      rejected: 'only HTTP, HTTPS, and mail links may be opened externally',
      badMode: 'unsupported operating mode "turbo"',
    });
    // The desktop browser is started without waiting for it: its record may come after the exit.
    const opened = () => (existsSync(calls) ? readFileSync(calls, 'utf8').trim().split('\n').sort() : []);
    await waitFor(() => opened().length >= 2, HANG_MS, 'both external links handed to the desktop');
    assert.deepEqual(opened(), ['https://127.0.0.2:9/elsewhere', 'mailto:k1abc@127.0.0.1']);
  } finally {
    page.close();
    await host.stop();
    home.cleanup();
  }
});

test('a page that never answers shows the diagnostic page after the time-out', async () => {
  const page = await pageServer('', { answer: false });
  // An address with markup in it must show as text.
  const address = `${page.url}?q=<b>"x"</b>`;
  const home = makeHome();
  home.writeConfig({ port: await freePort() });
  const inspector = await freePort();
  const host = nativeHost(home, { LUMIVAR_TEST_WINDOW_URL: address, LUMIVAR_TEST_TIMINGS: 'navigation=2000', ...inspectorEnv(inspector) });
  try {
    await host.ready;
    let shown;
    await waitFor(async () => {
      shown = (await inspectableDocuments(inspector)).find((d) => d.title === 'ORVEX Window Diagnostic');
      return shown;
    }, HANG_MS, 'the diagnostic page');
    const seen = await evaluateIn(inspector, shown, `({
      blocks: [...document.querySelectorAll('main > *')].map((e) => e.textContent),
      address: document.querySelector('code').textContent,
      bold: [...document.querySelectorAll('b')].map((e) => e.textContent),
      scripts: document.scripts.length,
    })`);
    assert.deepEqual(seen, {
      blocks: [
        'LUMIVAR by ORVEX',
        'Skyloom',
        'The ORVEX application window opened, but its local interface could not be rendered.',
        'Reason: Navigation timed out after 2 seconds',
        `Local address:${address}`,
        `Close this window, run ${helperDir}/open-diagnostic-log and preserve the portable Data folder.`,
        'The installed Hotfix 2 R2 release has not been changed.',
      ],
      address,
      bold: [`${helperDir}/open-diagnostic-log`],
      scripts: 0,
    });
    assert.match(home.readLog(), /native WebView2 navigation timed out after 2 seconds: http:\/\/127\.0\.0\.1:\d+\/page/);
  } finally {
    await host.stop();
    page.close();
    home.cleanup();
  }
});

test('without a display the native window cannot start, and that is reported', async () => {
  const home = makeHome();
  home.writeConfig({ port: await freePort() });
  // A display that does not exist: the plug-in loads, but the window cannot be created.
  const host = startHost(home, { browserMode: 'webview2', env: { DISPLAY: absentDisplay(home.root) } });
  assert.equal(await host.exited, 0);
  assert.match(host.stderr, /Integration Mode could not start/);
  assert.ok(
    home.readLog().includes(`Use ${helperDir}/launch-diagnostic-browser only to collect diagnostics`),
    'the failure names the diagnostic browser launcher',
  );
  assert.match(home.readLog(), /integration launch failed: the ORVEX application window could not initialize: /);
  home.cleanup();
});

test('Local / Offline Mode opens the copied page in the native window; a stop request closes it', async () => {
  const home = makeHome();
  const host = startHost(home, { args: ['--offline'], browserMode: 'none', env: { DISPLAY: xvfb.display, LUMIVAR_TEST_TIMINGS: PATIENT_WINDOW } });
  await waitFor(() => /native WebView2 navigation completed successfully: file:\/\/\/.*\/offline-ui-v061\/index\.html\?mode=offline/.test(home.readLog()), HANG_MS, 'offline page');
  host.proc.kill('SIGTERM');
  assert.equal(await host.exited, 0);
  assert.match(home.readLog(), /native WebView2 operator window closed/);
  home.cleanup();
});
