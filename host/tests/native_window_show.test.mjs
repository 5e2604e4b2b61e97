// When the native window shows itself: as soon as the page says it is ready, or shortly after its first
// navigation committed, not when every resource of the page has loaded; a page that is showing is never
// replaced by the time-out page. Each page here holds one image request open forever, so its load
// never finishes.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import http from 'node:http';
import { makeHome, freePort, startHost } from './helpers/host.mjs';
import { startXvfb } from './helpers/xvfb.mjs';
import { waitFor } from './helpers/wait.mjs';
import { inspectorEnv, inspectableDocuments, evaluateIn } from './helpers/inspector.mjs';

let xvfb;
before(async () => {
  xvfb = await startXvfb();
});
after(async () => {
  await xvfb?.stop();
});

/** Serves `html` at /page; /hang is never answered, which keeps the page's load from finishing. */
async function stallingServer(html) {
  const held = [];
  const server = http.createServer((req, res) => {
    if (req.url.startsWith('/hang')) {
      held.push(res);
      return;
    }
    res.setHeader('Content-Type', 'text/html; charset=utf-8');
    res.end(html);
  });
  await new Promise((r) => server.listen(0, '127.0.0.1', r));
  return {
    url: `http://127.0.0.1:${server.address().port}/page`,
    close: () => {
      for (const res of held) res.destroy();
      server.close();
    },
  };
}

test('the window shows when the page is ready, or at its first paint, before the page has loaded', async () => {
  const cases = [
    ['says it is ready', '<script>window.orvexPageReady();</script>', /native WebView2 page ready: /],
    ['never says so', '', /native WebView2 page shown at its first paint: /],
  ];
  for (const [label, script, line] of cases) {
    const page = await stallingServer(`<!doctype html><title>${label}</title><p>${label}</p><img src="/hang">${script}`);
    const home = makeHome();
    home.writeConfig({ port: await freePort() });
    const inspector = await freePort();
    const host = startHost(home, {
      browserMode: 'webview2',
      env: { DISPLAY: xvfb.display, LUMIVAR_TEST_WINDOW_URL: page.url, LUMIVAR_TEST_TIMINGS: 'navigation=3000', ...inspectorEnv(inspector) },
    });
    try {
      await host.ready;
      await waitFor(() => /native WebView2 window shown: /.test(home.readLog()), 30000, `${label}: window shown`);
      const log = home.readLog();
      assert.match(log, line, label);
      assert.doesNotMatch(log, /navigation completed/, `${label}: shown before the page finished loading`);
      // Past the navigation time-out the window still shows the page, not the diagnostic page.
      await new Promise((r) => setTimeout(r, 3500));
      assert.doesNotMatch(home.readLog(), /timed out/, label);
      const [doc] = await inspectableDocuments(inspector);
      assert.equal(await evaluateIn(inspector, doc, 'document.title'), label);
    } finally {
      await host.stop();
      page.close();
      home.cleanup();
    }
  }
});
