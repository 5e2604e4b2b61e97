// The page frame in a real browser against the real host: start-up, mode, tabs, menus, the saved
// workspace, and the same files opened from disk without a host.
import { describe, test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { LOCAL_READY, startTestHost, launchBrowser, offlineCopy, waitForStartup, openOnWorkspace, savedWorkspace } from './helpers/browser.mjs';

const TABS = ['overview', 'route', 'seasonal', 'results', 'antennas', 'conditions', 'logbook', 'cluster'];

/** Names of the tab pages currently shown. */
function visibleTabs(page) {
  return page.$$eval('.tab-page', (els) => els.filter((e) => !e.hidden).map((e) => e.id));
}

/** The analysis time field's text for an instant (epoch ms): UTC, rounded down to 5 minutes. */
const fieldTime = (ms) => new Date(Math.floor(ms / 300000) * 300000).toISOString().slice(0, 16);

/**
 * Checks that `act` sets the analysis time field to now. A 5-minute boundary may pass while it runs,
 * so the field may show the time read before it or the time read after it.
 */
async function assertSetToNow(page, act) {
  const before = fieldTime(Date.now());
  await act();
  const value = await page.inputValue('#dateTimeInput');
  const after = fieldTime(Date.now());
  assert.ok(value === before || value === after, `analysis time ${value}, now ${before}…${after}`);
}

describe('served by the host', () => {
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

  test('loads cleanly and shows the mode and version', async () => {
    const page = await browser.newPage();
    await page.goto(server.url);
    await waitForStartup(page);
    assert.equal(await page.textContent('#statusText'), LOCAL_READY);
    assert.equal(await page.textContent('#footerState'), LOCAL_READY);
    assert.equal(await page.textContent('#footerModeText'), 'Operating Mode: Integration');
    assert.equal(await page.getAttribute('body', 'data-mode'), 'integration');
    assert.equal(await page.textContent('#versionText'), 'Beta v1.3.74');
    // The place database arrives after start-up; the badge says so until it is in.
    await page.waitForFunction(() => !document.getElementById('offlinePlacesBadge').textContent.startsWith('Loading'));
    assert.match(await page.textContent('#offlinePlacesBadge'), /^1\d\d,\d{3} offline places ready$/);
    assert.deepEqual(await visibleTabs(page), ['tab-overview']);
    const bandOptions = await page.$$eval('#resultFilterBand option', (os) => os.map((o) => o.textContent));
    assert.equal(bandOptions.length, 12);
    assert.equal(bandOptions[1], '160 m');
    assert.equal(bandOptions[11], '6 m');
    assert.match(await page.inputValue('#dateTimeInput'), /^\d{4}-\d{2}-\d{2}T\d{2}:\d[05]$/);
    assert.deepEqual(page.errors, []);
    await page.close();
  });

  test('tabs and menus switch the page', async () => {
    const page = await browser.newPage();
    await page.goto(server.url);
    await waitForStartup(page);
    for (const name of TABS) {
      await page.click(`.tabbar .tab[data-tab="${name}"]`);
      assert.deepEqual(await visibleTabs(page), [`tab-${name}`]);
      assert.equal(await page.getAttribute('body', 'data-active-tab'), name);
      assert.equal(await page.getAttribute(`.tabbar .tab[data-tab="${name}"]`, 'aria-selected'), 'true');
    }

    // One menu open at a time; an entry closes it and carries out its action; a click elsewhere closes.
    await page.click('.menu[data-menu="options"] .menu-title');
    assert.ok(await page.isVisible('.menu[data-menu="options"] .menu-list'));
    await page.click('.menu[data-menu="help"] .menu-title');
    assert.equal(await page.isVisible('.menu[data-menu="options"] .menu-list'), false);
    assert.ok(await page.isVisible('.menu[data-menu="help"] .menu-list'));
    // A click on plain page text (the status line can sit under an open list once the toolbar fills up).
    await page.click('#footerModeText');
    assert.equal(await page.isVisible('.menu[data-menu="help"] .menu-list'), false);
    for (const [label, tab] of [
      ['Advanced Options…', 'advanced'],
      ['Integration Center…', 'integrations'],
      ['Station Setup…', 'station'],
      ['Reports…', 'reports'],
    ]) {
      await page.click('.menu[data-menu="options"] .menu-title');
      await page.click(`.menu[data-menu="options"] .menu-list >> text="${label}"`);
      assert.deepEqual(await visibleTabs(page), [`tab-${tab}`]);
      assert.equal(await page.isVisible('.menu[data-menu="options"] .menu-list'), false);
    }
    // Overview shortcuts name their tab.
    await page.click('.tabbar .tab[data-tab="overview"]');
    await page.click('#tab-overview [data-action="more-integrations"]');
    assert.deepEqual(await visibleTabs(page), ['tab-integrations']);
    assert.deepEqual(page.errors, []);
    await page.close();
  });

  test('an open menu list stays inside a narrow window', async () => {
    const page = await browser.newPage();
    await page.setViewportSize({ width: 360, height: 700 });
    await page.goto(server.url);
    await waitForStartup(page);
    for (const menu of ['file', 'workspace', 'options', 'help']) {
      await page.click(`.menu[data-menu="${menu}"] .menu-title`);
      const box = await page.locator(`.menu[data-menu="${menu}"] .menu-list`).boundingBox();
      assert.ok(box.x >= 8 - 0.5, `${menu} list starts at ${box.x}`);
      assert.ok(box.x + box.width <= 360 - 8 + 0.5, `${menu} list ends at ${box.x + box.width}`);
    }
    await page.close();
  });

  test('the workspace survives a reload', async () => {
    const page = await browser.newPage();
    await page.goto(server.url);
    await waitForStartup(page);
    await page.click('.tabbar .tab[data-tab="route"]');
    await page.fill('#originInput', 'fn31pr');
    await page.fill('#destinationInput', 'JO22');
    await page.fill('#dxCallInput', ' pa3xyz');
    assert.equal(await page.inputValue('#dxCallInput'), 'PA3XYZ');
    assert.equal(await page.textContent('#originResolved'), 'Location changed; resolve or calculate again.');
    await page.selectOption('#modeSelect', 'CW');
    await page.fill('#dateTimeInput', '2024-06-01T12:00');
    await page.check('#lockAnalysisTime');
    assert.equal(await page.textContent('#statusText'), 'Analysis time locked across restarts.');

    await page.reload();
    await waitForStartup(page);
    assert.equal(await page.inputValue('#originInput'), 'fn31pr');
    assert.equal(await page.inputValue('#destinationInput'), 'JO22');
    assert.equal(await page.inputValue('#dxCallInput'), 'PA3XYZ');
    assert.equal(await page.inputValue('#modeSelect'), 'CW');
    assert.equal(await page.inputValue('#dateTimeInput'), '2024-06-01T12:00');
    assert.ok(await page.isChecked('#lockAnalysisTime'));
    // The last tab shown is saved, but the page always starts on the overview.
    assert.deepEqual(await visibleTabs(page), ['tab-overview']);

    // Unlocked, the time goes back to now (rounded down to 5 minutes) at the next start.
    await page.click('.tabbar .tab[data-tab="route"]');
    await page.uncheck('#lockAnalysisTime');
    assert.equal(await page.textContent('#statusText'), 'Analysis time will refresh to current UTC at next startup.');
    await assertSetToNow(page, async () => {
      await page.reload();
      await waitForStartup(page);
    });

    // "Use Current UTC" resets the time and the lock.
    await page.click('.tabbar .tab[data-tab="route"]');
    await page.fill('#dateTimeInput', '2020-01-01T00:00');
    await page.check('#lockAnalysisTime');
    await assertSetToNow(page, () => page.click('#useCurrentUtcBtn'));
    assert.equal(await page.isChecked('#lockAnalysisTime'), false);
    assert.equal(await page.textContent('#statusText'), 'Analysis time set to current UTC.');
    assert.deepEqual(page.errors, []);
    await page.close();
  });

  test('a damaged saved workspace never stops the page', async () => {
    const page = await browser.newPage();
    // Truncated JSON: defaults, and the page still starts.
    await openOnWorkspace(page, server, '{"dxCall":"K1ABC","mode":"C');
    assert.equal(await page.textContent('#statusText'), LOCAL_READY);
    assert.equal(await page.inputValue('#dxCallInput'), '');
    assert.equal(await page.inputValue('#modeSelect'), 'SSB');

    // Wrong-typed members are skipped one by one; the good ones still load.
    await openOnWorkspace(
      page,
      server,
      JSON.stringify({
        dxCall: 'k1abc',
        mode: 'FM',
        recentLocations: 'not a list',
        antennas: { broken: true },
        origin: { latitude: null, longitude: 5 },
        ui: 7,
        analysisTimeLocked: 'yes',
        dateTime: '2024-06-01T12:00',
      }),
    );
    assert.equal(await page.textContent('#statusText'), LOCAL_READY);
    assert.equal(await page.inputValue('#dxCallInput'), 'K1ABC');
    assert.equal(await page.inputValue('#modeSelect'), 'FM');
    assert.equal(await page.isChecked('#lockAnalysisTime'), false);
    assert.notEqual(await page.inputValue('#dateTimeInput'), '2024-06-01T12:00');
    assert.deepEqual(page.errors, []);
    // The next save (every tab change saves) writes a whole workspace again.
    await page.click('.tabbar .tab[data-tab="results"]');
    const saved = await savedWorkspace(page);
    assert.deepEqual(saved.recentLocations, []);
    assert.equal(saved.dxCall, 'K1ABC');
    assert.equal(saved.origin, null);
    await page.close();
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

  for (const query of ['?mode=offline', '']) {
    test(`runs as Local / Offline without a host (${query || 'no mode in the address'})`, async () => {
      const page = await browser.newPage();
      await page.goto(copy.url(query));
      await waitForStartup(page);
      assert.equal(await page.textContent('#statusText'), 'Ready.');
      assert.equal(await page.textContent('#footerModeText'), 'Operating Mode: Local / Offline');
      assert.equal(await page.getAttribute('body', 'data-mode'), 'offline');
      await page.click('.tabbar .tab[data-tab="results"]');
      assert.deepEqual(await visibleTabs(page), ['tab-results']);
      await page.click('.tabbar .tab[data-tab="route"]');
      await page.fill('#dxCallInput', 'vk2abc');
      await page.reload();
      await waitForStartup(page);
      assert.equal(await page.inputValue('#dxCallInput'), 'VK2ABC');
      assert.deepEqual(page.errors, []);
      await page.close();
    });
  }
});
