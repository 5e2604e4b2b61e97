// The fixed layout at the window sizes operators use: no page scrolls sideways, every column of every
// table can be reached inside its own frame, and the night side of the map is plainly darker in every
// theme.
import { describe, test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { startTestHost, launchBrowser, seedWorkspace, waitForStartup } from './helpers/browser.mjs';
import { exampleAntennas } from '../../src/antennas/sampleAntennas.js';

const SIZES = [[1440, 900], [1024, 768], [390, 844]];
const TABS = ['overview', 'route', 'seasonal', 'results', 'antennas', 'conditions', 'station', 'integrations', 'advanced', 'reports'];
const THEMES = ['metallic-aurora', 'aurora-path', 'aurora-vector', 'obsidian-command'];
const WORKSPACE = {
  antennas: exampleAntennas().map((a, i) => (i === 2 ? { ...a, name: 'Backyard 80 m OCF dipole at 20 ft with a 4:1 balun', notes: 'Fed with 75 ft of LMR-400 running past the garage.' } : a)),
  origin: { label: 'EM10', grid: 'EM10', latitude: 30.5, longitude: -97 },
  destination: { label: 'JN58', grid: 'JN58', latitude: 48.5, longitude: 11 },
  originInput: 'EM10',
  destinationInput: 'JN58',
  analysisTimeLocked: true,
  dateTime: '2025-06-21T15:00',
  settings: { solar_source: 'Manual', path_mode: 'Compare both' },
};

/** Shows a tab page, through its tab button or the menu action of the same name. */
async function showTab(page, name) {
  await page.evaluate((tab) => {
    const el = document.querySelector(`.tabbar .tab[data-tab="${tab}"]`) || document.querySelector(`[data-action="${tab}"]`);
    el.click();
  }, name);
}

/**
 * Layout faults of the page as shown: a page that scrolls sideways, and table columns whose right edge
 * cannot be brought into view (the table's frame wider than the window, its scroll bar below the
 * visible part of the page, or a column beyond the frame's scroll range).
 */
function layoutFaults(page) {
  return page.evaluate(() => {
    const faults = [];
    const pages = document.querySelector('.pages');
    if (document.documentElement.scrollWidth > innerWidth + 1) faults.push(`page ${document.documentElement.scrollWidth} px wide in ${innerWidth}`);
    if (pages.scrollWidth > pages.clientWidth + 1) faults.push(`tab page ${pages.scrollWidth} px wide in ${pages.clientWidth}`);
    // A table's frame: the nearest box around it that scrolls sideways.
    const frameOf = (table) => {
      for (let el = table.parentElement; el && el !== pages; el = el.parentElement) {
        if (['auto', 'scroll'].includes(getComputedStyle(el).overflowX)) return el;
      }
      return null;
    };
    for (const table of document.querySelectorAll('.tab-page:not([hidden]) table')) {
      const wrap = frameOf(table);
      if (!wrap) {
        if (table.getBoundingClientRect().right > innerWidth + 1) faults.push(`${table.id || 'table'} without a frame runs off the page`);
        continue;
      }
      const frame = wrap.getBoundingClientRect();
      if (frame.right > innerWidth + 1) faults.push(`${table.id} frame ends at ${frame.right} in ${innerWidth}`);
      if (wrap.offsetHeight > pages.clientHeight) faults.push(`${table.id} frame ${wrap.offsetHeight} px high in ${pages.clientHeight}: its scroll bar is out of view`);
      wrap.scrollLeft = wrap.scrollWidth;
      const right = wrap.getBoundingClientRect().right;
      // A table laid out as one card per row (its heading row not shown) must fit its frame whole.
      if (table.tHead && getComputedStyle(table.tHead).display === 'none') {
        for (const row of table.querySelectorAll('tbody tr')) {
          if (row.getBoundingClientRect().right > frame.right + 1) faults.push(`${table.id || 'table'} card row runs past its frame`);
        }
        wrap.scrollLeft = 0;
        continue;
      }
      for (const th of table.querySelectorAll('thead th')) {
        const r = th.getBoundingClientRect();
        if (r.width <= 0 || r.right > right + 1) faults.push(`${table.id} column "${th.textContent}" ends at ${r.right}, frame at ${right}`);
      }
      wrap.scrollLeft = 0;
    }
    return faults;
  });
}

/** Colours [r, g, b] of the overview map at places given as [lat, lon]. */
function mapPixels(page, places) {
  return page.evaluate((pts) => {
    const canvas = document.getElementById('overviewMapCanvas');
    const ctx = canvas.getContext('2d');
    const ratio = canvas.width / canvas.clientWidth;
    return pts.map(([lat, lon]) => {
      const x = 12 + ((lon + 180) / 360) * (canvas.clientWidth - 24);
      const y = 12 + ((90 - lat) / 180) * (canvas.clientHeight - 24);
      return Array.from(ctx.getImageData(Math.round(x * ratio), Math.round(y * ratio), 1, 1).data.slice(0, 3));
    });
  }, places);
}

const brightness = ([r, g, b]) => r + g + b;

describe('layout', () => {
  let server;
  let browser;

  before(async () => {
    server = await startTestHost();
    browser = await launchBrowser();
  });
  after(async () => {
    await browser?.close();
    await server?.stop();
  });

  for (const [width, height] of SIZES) {
    test(`at ${width}×${height} no page scrolls sideways and every table column can be reached`, async () => {
      const page = await browser.newPage();
      await page.setViewportSize({ width, height });
      await seedWorkspace(page, WORKSPACE);
      await page.goto(server.url);
      await waitForStartup(page);
      await page.click('#calculateBtn');
      await page.waitForFunction(() => document.getElementById('statusText').textContent.startsWith('Calculated'));
      const faults = [];
      for (const tab of TABS) {
        await showTab(page, tab);
        for (const fault of await layoutFaults(page)) faults.push(`${tab}: ${fault}`);
      }
      assert.deepEqual(faults, []);
      // Summary cells break between words, never inside one.
      const words = await page.evaluate(() => {
        document.querySelector('.tabbar .tab[data-tab="results"]').click();
        return [...document.querySelectorAll('.summary-cell strong')].every((el) => getComputedStyle(el).overflowWrap !== 'anywhere');
      });
      assert.ok(words);
      assert.deepEqual(page.errors, []);
      await page.close();
    });
  }

  test('the night side is plainly darker than the day side over land and sea in every theme', async () => {
    const page = await browser.newPage();
    for (const theme of THEMES) {
      await seedWorkspace(page, { ...WORKSPACE, ui: { theme } });
      await page.goto(server.url);
      await waitForStartup(page);
      await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
      // 15:00 UTC at the June solstice: Mongolia and the western Pacific in night, North Dakota and the
      // central Atlantic in day.
      const [nightLand, dayLand, nightSea, daySea] = await mapPixels(page, [[47, 100], [47, -100], [10, 160], [20, -40]]);
      assert.ok(brightness(nightLand) < 0.7 * brightness(dayLand), `${theme}: night land ${nightLand} vs day land ${dayLand}`);
      assert.ok(brightness(nightSea) < 0.8 * brightness(daySea), `${theme}: night sea ${nightSea} vs day sea ${daySea}`);
    }
    assert.deepEqual(page.errors, []);
    await page.close();
  });

  test('at 390×844 the header and bars leave the page most of the height, and the active tab stays in view', async () => {
    const page = await browser.newPage();
    await page.setViewportSize({ width: 390, height: 844 });
    await seedWorkspace(page, WORKSPACE);
    await page.goto(server.url);
    await waitForStartup(page);
    const pageTop = await page.$eval('.pages', (el) => el.getBoundingClientRect().top);
    assert.ok(pageTop < 844 * 0.33, `the page starts ${pageTop} px down`);
    const inView = () =>
      page.$eval('.tabbar', (bar) => {
        const tab = bar.querySelector('.tab.active').getBoundingClientRect();
        const box = bar.getBoundingClientRect();
        return tab.left >= box.left - 1 && tab.right <= box.right + 1;
      });
    // Opened from a menu or a link, far-off tabs are scrolled into the bar; the bar shows a cue where
    // more tabs lie.
    for (const tab of ['cluster', 'overview', 'logbook', 'results']) {
      await page.evaluate((name) => document.querySelector(`.tabbar .tab[data-tab="${name}"]`).click(), tab);
      assert.ok(await inView(), `${tab} tab in view`);
    }
    const cues = await page.$eval('.tabbar', (bar) => [bar.classList.contains('more-left'), bar.classList.contains('more-right')]);
    assert.ok(cues.some(Boolean), 'a cue that the bar scrolls');
    assert.deepEqual(page.errors, []);
    await page.close();
  });
});
