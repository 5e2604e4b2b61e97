// Takes a picture of the page as an operator sees it: starts the host in a temporary home, opens the
// page at 1440×900 (or --size) in headless Chromium and writes a PNG.
// Usage: node tools/screenshot.mjs OUT.png [tab] [--full] [--at YYYY-MM-DDTHH:MM] [--size WxH] [--theme KEY]
//          [--route LAT,LON/LAT,LON] [--path "Compare both"] [--examples] [--click SELECTOR]...
//   tab      a tab page to show first (overview, route, results, integrations, ...); default overview
//   --full   the whole scrolled page rather than the window
//   --at     a locked analysis time (UTC)
//   --route  home and DX station coordinates in degrees
//   --path   the path selection ("Short path", "Long path", "Compare both")
//   --examples  the five example antennas in the library (e.g. then --click "#calculateBtn")
//   --click  an element to click once the tab is shown (e.g. "#refreshSolarBtn"); repeatable
//   --size   the window size in CSS px, e.g. 1024x768 or 390x844
//   --theme  an interface theme key (metallic-aurora, aurora-path, aurora-vector, obsidian-command)
import path from 'node:path';
import { startTestHost, launchBrowser, seedWorkspace, waitForStartup } from '../web/test/e2e/helpers/browser.mjs';
import { exampleAntennas } from '../web/src/antennas/sampleAntennas.js';

const args = process.argv.slice(2);
const positional = [];
const options = { click: [] };
for (let i = 0; i < args.length; i++) {
  const a = args[i];
  if (a === '--full') options.full = true;
  else if (a === '--examples') options.examples = true;
  else if (a === '--click') options.click.push(args[++i]);
  else if (['--at', '--route', '--path', '--size', '--theme'].includes(a)) options[a.slice(2)] = args[++i];
  else positional.push(a);
}
const [out, tab] = positional;
if (!out) {
  console.error('usage: node tools/screenshot.mjs OUT.png [tab] [--full] [--at T] [--size WxH] [--theme K] [--route A/B] [--path P] [--examples] [--click SEL]');
  process.exit(2);
}

/** The saved workspace that sets up the options (null when none is given). */
function workspace() {
  const snap = {};
  if (options.at) Object.assign(snap, { analysisTimeLocked: true, dateTime: options.at });
  if (options.path) snap.settings = { path_mode: options.path };
  if (options.theme) snap.ui = { theme: options.theme };
  if (options.examples) snap.antennas = exampleAntennas();
  if (options.route) {
    const [origin, destination] = options.route.split('/').map((pair) => {
      const [latitude, longitude] = pair.split(',').map(Number);
      return { label: pair, latitude, longitude };
    });
    Object.assign(snap, { origin, destination });
  }
  return Object.keys(snap).length ? snap : null;
}

const server = await startTestHost();
const [width, height] = (options.size || '1440x900').split('x').map(Number);
const browser = await launchBrowser({ viewport: { width, height } });
try {
  const page = await browser.newPage();
  const snap = workspace();
  if (snap) await seedWorkspace(page, snap);
  await page.goto(server.url);
  await waitForStartup(page);
  // A tab with a button of its own, else one reached through a menu action of the same name.
  if (tab) {
    await page.evaluate((name) => {
      const el = document.querySelector(`.tabbar .tab[data-tab="${name}"]`) || document.querySelector(`[data-action="${name}"]`);
      el?.click();
    }, tab);
  }
  for (const selector of options.click) {
    await page.click(selector);
    // The page keeps one request open for live events, so the network is never idle: give the click's
    // work (a calculation, a refresh) a moment instead. A picture taken early only shows an earlier state.
    await page.waitForLoadState('load');
    await page.waitForTimeout(1500);
  }
  // Let the canvases draw in their animation frame.
  await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))));
  await page.screenshot({ path: path.resolve(out), fullPage: Boolean(options.full) });
  if (page.errors.length) console.error(`page errors:\n${page.errors.join('\n')}`);
  console.log(`wrote ${path.resolve(out)}`);
} finally {
  await browser.close();
  await server.stop();
}
