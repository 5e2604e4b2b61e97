// Takes a picture of the page as an operator sees it: starts the host in a temporary home, opens the
// page at 1440×900 in headless Chromium and writes a PNG.
// Usage: node tools/screenshot.mjs OUT.png [tab] [--full]
//   tab    a tab page to show first (overview, route, results, integrations, ...); default overview
//   --full the whole scrolled page rather than the window
import path from 'node:path';
import { startTestHost, launchBrowser, waitForStartup } from '../web/test/e2e/helpers/browser.mjs';

const args = process.argv.slice(2);
const full = args.includes('--full');
const [out, tab] = args.filter((a) => a !== '--full');
if (!out) {
  console.error('usage: node tools/screenshot.mjs OUT.png [tab] [--full]');
  process.exit(2);
}

const server = await startTestHost();
const browser = await launchBrowser({ viewport: { width: 1440, height: 900 } });
try {
  const page = await browser.newPage();
  await page.goto(server.url);
  await waitForStartup(page);
  // A tab with a button of its own, else one reached through a menu action of the same name.
  if (tab) {
    await page.evaluate((name) => {
      const el = document.querySelector(`.tabbar .tab[data-tab="${name}"]`) || document.querySelector(`[data-action="${name}"]`);
      el?.click();
    }, tab);
  }
  await page.screenshot({ path: path.resolve(out), fullPage: full });
  if (page.errors.length) console.error(`page errors:\n${page.errors.join('\n')}`);
  console.log(`wrote ${path.resolve(out)}`);
} finally {
  await browser.close();
  await server.stop();
}
