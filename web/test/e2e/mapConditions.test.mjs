// The world map and the solar panel in a real browser: night side, land and path pixels on the
// overview map at a locked analysis time, and the solar record from the real host, from manual values
// and in a page opened from disk.
import { describe, test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { LOCAL_READY, startTestHost, launchBrowser, offlineCopy, seedWorkspace, waitForStartup } from './helpers/browser.mjs';
import { greatCirclePoints } from '../../src/map/greatCirclePath.js';
import { sunElevation } from '../../src/map/grayline.js';
import { solarPoint } from '../../src/solar/solarPoint.js';
import { startStandin } from '../../../host/tests/standins/httpStandin.mjs';
import { NOAA_PATHS, noaaRoutes } from '../../../host/tests/standins/noaaFixtures.mjs';

const AT = '2025-06-21T15:00';
const AT_ISO = '2025-06-21T15:00:00.000Z';
const ORIGIN = { label: 'EM10', latitude: 30.5, longitude: -97 };
const DESTINATION = { label: 'JN58', latitude: 48.5, longitude: 11 };

/** Colours [r, g, b] of the overview map at places given as [lat, lon], read in device pixels. */
function mapPixels(page, places) {
  return page.evaluate((pts) => {
    const canvas = document.getElementById('overviewMapCanvas');
    const ctx = canvas.getContext('2d');
    const w = canvas.clientWidth;
    const h = canvas.clientHeight;
    const ratio = canvas.width / w;
    return pts.map(([lat, lon]) => {
      const x = 12 + ((lon + 180) / 360) * (w - 24);
      const y = 12 + ((90 - lat) / 180) * (h - 24);
      return Array.from(ctx.getImageData(Math.round(x * ratio), Math.round(y * ratio), 1, 1).data.slice(0, 3));
    });
  }, places);
}

/** Waits until the maps have drawn in their animation frame. */
function afterFrames(page) {
  return page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))));
}

const brightness = ([r, g, b]) => r + g + b;
/** Relative luminance (Rec. 709 weights on the sRGB values, 0–255). */
const luminance = ([r, g, b]) => 0.2126 * r + 0.7152 * g + 0.0722 * b;
const mean = (xs) => xs.reduce((a, b) => a + b, 0) / xs.length;

/** The conditions page's figures and source line, and the header's telemetry. */
async function solarTexts(page) {
  const text = (id) => page.textContent(`#${id}`);
  return {
    panel: [await text('solarF107'), await text('solarKp'), await text('solarAp'), await text('solarSsn')],
    source: await text('solarSource'),
    header: [await text('v120HeaderSfi'), await text('v120HeaderSsn'), await text('v120HeaderAp'), await text('v120HeaderKp')],
  };
}

/** Opens the conditions page, presses Refresh and waits for the record to be shown. */
async function refreshSolar(page) {
  await page.click('.tabbar .tab[data-tab="conditions"]');
  await page.click('#refreshSolarBtn');
  await page.waitForFunction(() => document.getElementById('solarF107')?.textContent !== '—');
}

describe('served by the host', () => {
  let server;
  let browser;

  before(async () => {
    server = await startTestHost();
    // Two device pixels per CSS pixel, as on a high-density screen.
    browser = await launchBrowser({ deviceScaleFactor: 2 });
  });
  after(async () => {
    await browser?.close();
    await server?.stop();
  });

  test('the overview map shows land, the night side at the analysis time and the short path', async () => {
    const page = await browser.newPage();
    await seedWorkspace(page, { analysisTimeLocked: true, dateTime: AT, origin: ORIGIN, destination: DESTINATION });
    await page.goto(server.url);
    await waitForStartup(page);
    await afterFrames(page);

    const size = await page.$eval('#overviewMapCanvas', (c) => [c.width, c.height, c.clientWidth, c.clientHeight]);
    assert.deepEqual(size.slice(0, 2), [size[2] * 2, size[3] * 2], 'drawn at the device pixel ratio');

    // At 15:00 UTC in June, Mongolia (47° N 100° E) is in night and North Dakota (47° N 100° W) in day.
    const mid = greatCirclePoints(ORIGIN, DESTINATION)[64];
    const [night, day, ocean, path] = await mapPixels(page, [[47, 100], [47, -100], [38, -40], [mid.lat, mid.lon]]);
    assert.ok(brightness(day) > brightness(ocean) + 40, `land ${day} over ocean ${ocean}`);
    assert.ok(brightness(night) < 0.55 * brightness(day), `night ${night} vs day ${day}`);
    // Land still shows through the night: Mongolia against the night-side Pacific (30° N 170° E).
    const [nightSea] = await mapPixels(page, [[30, 170]]);
    assert.ok(brightness(night) > brightness(nightSea), `night land ${night} over night sea ${nightSea}`);
    assert.ok(path[1] > 150 && path[2] > 130, `short path colour ${path}`);

    // A resized window redraws the map at its new size (the narrower layout gives the card the full
    // width); the conditions page's map draws once its page is shown.
    await page.setViewportSize({ width: 1000, height: 800 });
    await afterFrames(page);
    const resized = await page.$eval('#overviewMapCanvas', (c) => [c.width, c.clientWidth]);
    assert.ok(resized[1] !== size[2] && resized[0] === resized[1] * 2, `resized ${resized}`);
    await page.click('.tabbar .tab[data-tab="conditions"]');
    await afterFrames(page);
    const shown = await page.$eval('#worldMapCanvas', (c) => [c.width, c.clientWidth]);
    assert.ok(shown[1] > 0 && shown[0] === shown[1] * 2, `conditions map ${shown}`);
    assert.deepEqual(page.errors, []);
    await page.close();

    // With the night side switched off, the night place reads like the day place.
    const plain = await browser.newPage();
    await seedWorkspace(plain, { analysisTimeLocked: true, dateTime: AT, ui: { grayline: false } });
    await plain.goto(server.url);
    await waitForStartup(plain);
    await afterFrames(plain);
    const [unshaded, daylit] = await mapPixels(plain, [[47, 100], [47, -100]]);
    assert.ok(Math.abs(brightness(unshaded) - brightness(daylit)) <= 6, `${unshaded} vs ${daylit}`);
    await plain.close();
  });

  test('the night side is at least 45 % darker than the same map by day, over land and sea, with a twilight band', async (t) => {
    const sun = solarPoint(Date.parse(AT_ISO));
    // A 5° grid of places, kept clear of the map's margins; no route, so only land, sea and shade.
    const places = [];
    for (let lat = -60; lat <= 70; lat += 5) for (let lon = -175; lon <= 175; lon += 5) places.push([lat, lon]);
    const read = async (ui) => {
      const page = await browser.newPage();
      await seedWorkspace(page, { analysisTimeLocked: true, dateTime: AT, ui });
      await page.goto(server.url);
      await waitForStartup(page);
      await afterFrames(page);
      const pixels = await mapPixels(page, places);
      assert.deepEqual(page.errors, []);
      await page.close();
      return pixels.map(luminance);
    };
    const shaded = await read({});
    const plain = await read({ grayline: false });
    // Land is the brighter half of the unshaded map, sea the darker half.
    const order = plain.slice().sort((a, b) => a - b);
    const median = order[Math.floor(order.length / 2)];
    const ratios = {};
    for (const [name, isLand] of [['land', true], ['sea', false]]) {
      const night = places.map((p, i) => i).filter((i) => sunElevation(...places[i], sun) < -14 && plain[i] >= median === isLand);
      assert.ok(night.length > 20, `${night.length} ${name} places in full night`);
      ratios[name] = mean(night.map((i) => shaded[i])) / mean(night.map((i) => plain[i]));
      assert.ok(ratios[name] <= 0.55, `${name}: night is ${(100 * (1 - ratios[name])).toFixed(0)} % darker (${ratios[name].toFixed(2)})`);
    }
    // The day side is left as it is, and twilight (sun 4–8° down) sits between day and full night.
    const day = places.map((p, i) => i).filter((i) => sunElevation(...places[i], sun) > 5);
    assert.ok(Math.abs(mean(day.map((i) => shaded[i])) / mean(day.map((i) => plain[i])) - 1) < 0.03, 'day side unchanged');
    const twilight = places.map((p, i) => i).filter((i) => {
      const h = sunElevation(...places[i], sun);
      return h < -4 && h > -8;
    });
    const dusk = mean(twilight.map((i) => shaded[i])) / mean(twilight.map((i) => plain[i]));
    assert.ok(dusk < 0.9 && dusk > Math.max(ratios.land, ratios.sea), `twilight ratio ${dusk.toFixed(2)} between day and night`);
    t.diagnostic(`night/day luminance: land ${ratios.land.toFixed(2)}, sea ${ratios.sea.toFixed(2)}, twilight ${dusk.toFixed(2)}`);
  });

  test('the host has no solar data: the fallback record names the failure', async () => {
    const page = await browser.newPage();
    await seedWorkspace(page, { analysisTimeLocked: true, dateTime: AT });
    const asked = [];
    page.on('request', (req) => {
      if (req.url().includes('/api/solar')) asked.push(new URL(req.url()).searchParams.get('date'));
    });
    await page.goto(server.url);
    await waitForStartup(page);
    assert.equal(await page.textContent('#solarSource'), 'Conditions not loaded');
    await refreshSolar(page);
    assert.deepEqual(asked, [AT_ISO]);
    assert.deepEqual(await solarTexts(page), {
      panel: ['100', '2.0', '7', '—'],
      source: 'baseline — no NOAA data · NOAA access is disabled. Use manual solar values or enable NOAA in Integration settings.',
      header: ['100', '—', '7', '2.0'],
    });
    await page.waitForFunction(() => document.getElementById('statusText').textContent.startsWith('No NOAA data (NOAA access is disabled.'));
    assert.equal(await page.textContent('#headerSolarSource'), 'baseline — no NOAA data');
    assert.equal(await page.isEnabled('#calculateBtn'), true);
    // The browser reports the 403 itself; nothing else may go wrong.
    assert.deepEqual(page.errors.filter((e) => !/status of 403/.test(e)), []);
    await page.close();
  });

  test('manual values are used without asking the host', async () => {
    const page = await browser.newPage();
    await seedWorkspace(page, {
      analysisTimeLocked: true,
      dateTime: AT,
      settings: { solar_source: 'Manual', manual_f107: 180, manual_kp: 4.33, manual_ap: 27 },
    });
    let asked = 0;
    page.on('request', (req) => {
      if (req.url().includes('/api/solar')) asked++;
    });
    await page.goto(server.url);
    await waitForStartup(page);
    await refreshSolar(page);
    assert.deepEqual(await solarTexts(page), {
      panel: ['180', '4.3', '27', '—'],
      source: 'manual',
      header: ['180', '—', '27', '4.3'],
    });
    assert.equal(asked, 0);
    assert.equal(await page.textContent('#statusText'), LOCAL_READY, 'manual values set no status');
    assert.deepEqual(page.errors, []);
    await page.close();
  });
});

describe('NOAA through the host', () => {
  let standin;
  let server;
  let browser;

  before(async () => {
    standin = await startStandin({
      '/connecttest.txt': { type: 'text/plain', body: 'Microsoft Connect Test' },
      '/help/example-domains': { type: 'text/html', body: '<title>Example Domains</title>' },
      ...noaaRoutes(),
    });
    const base = standin.base;
    server = await startTestHost({
      env: { LUMIVAR_NCSI_URL: base, LUMIVAR_IANA_URL: base, LUMIVAR_NOAA_URL: base },
      config: { modules: { noaa: { enabled: true } } },
    });
    browser = await launchBrowser();
  });
  after(async () => {
    await browser?.close();
    await server?.stop();
    await standin?.close().catch(() => {});
  });

  const down = { status: 503, type: 'text/plain', body: 'maintenance' };

  test('NOAA down: a refresh keeps the last NOAA values with their age; without any, the baseline says so', async () => {
    const page = await browser.newPage();
    await page.goto(server.url);
    await waitForStartup(page);
    // Start-up fetched NOAA's values (Kp 2.33 of 2024-05-01 18:00 UTC).
    await page.waitForFunction(() => document.getElementById('v120HeaderKp').textContent === '2.3');
    assert.match(await page.textContent('#headerSolarSource'), /^NOAA SWPC 18:00 UTC · \d+ d old$/);

    standin.routes[NOAA_PATHS.flux] = down;
    standin.routes[NOAA_PATHS.kp] = down;
    await page.click('.tabbar .tab[data-tab="conditions"]');
    await page.click('#refreshSolarBtn');
    await page.waitForFunction(() => document.getElementById('statusText').textContent.startsWith('NOAA refresh failed'));
    assert.deepEqual((await solarTexts(page)).header, ['152', '121', '7', '2.3'], 'the measured values stay');
    assert.match(await page.textContent('#solarSource'), /^NOAA SWPC 18:00 UTC · \d+ d old · refresh failed \(F10\.7: HTTP 503; Kp\/Ap: HTTP 503/);
    assert.equal(await page.getAttribute('#headerSolarSource', 'class'), 'telemetry-source warn');
    await page.click('.tabbar .tab[data-tab="overview"]');
    await page.waitForFunction(() => /refresh failed/.test(document.getElementById('overviewSolarUpdated').textContent));
    assert.deepEqual(page.errors, []);
    await page.close();

    // A page that never saw NOAA data shows the baseline as what it is.
    const fresh = await browser.newPage();
    await fresh.goto(server.url);
    await waitForStartup(fresh);
    await fresh.waitForFunction(() => document.getElementById('v120HeaderKp').textContent === '2.0');
    assert.equal(await fresh.textContent('#headerSolarSource'), 'baseline — no NOAA data');
    assert.doesNotMatch(await fresh.textContent('#overviewSolarUpdated'), /Updated/);
    assert.match(await fresh.textContent('#overviewSolarUpdated'), /^baseline — no NOAA data · F10\.7: HTTP 503/);
    assert.deepEqual(fresh.errors, []);
    await fresh.close();
    standin.routes = { ...standin.routes, ...noaaRoutes() };
  });
});

describe('opened from disk', () => {
  let copy;
  let browser;

  before(async () => {
    copy = offlineCopy();
    browser = await launchBrowser();
  });
  after(async () => {
    await browser?.close();
    copy?.cleanup();
  });

  test('an emptied manual F10.7 gives 0 in the offline baseline, and the map still draws', async () => {
    const page = await browser.newPage();
    await seedWorkspace(page, { analysisTimeLocked: true, dateTime: AT, settings: { manual_f107: 0 } });
    await page.goto(copy.url());
    await waitForStartup(page);
    await afterFrames(page);
    const [land, ocean] = await mapPixels(page, [[47, -100], [38, -40]]);
    assert.ok(brightness(land) > brightness(ocean) + 40, `land ${land} over ocean ${ocean}`);

    await refreshSolar(page);
    assert.deepEqual(await solarTexts(page), {
      panel: ['0', '2.0', '7', '—'],
      source: 'baseline — no NOAA data',
      header: ['0', '—', '7', '2.0'],
    });
    assert.equal(await page.textContent('#statusText'), 'No host: using the baseline solar values (no NOAA data).');
    assert.deepEqual(page.errors, []);
    await page.close();
  });
});
