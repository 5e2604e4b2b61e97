// Panes the start-up leaves for later (the settings table, the promoted settings, the cluster viewer and
// the log book): drawn when their page is first opened, they show exactly what a pane drawn in the
// browser's idle time shows, and a change made before the first opening is in them.
import { describe, test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { startTestHost, launchBrowser, openOnWorkspace } from './helpers/browser.mjs';

const SAVED = JSON.stringify({
  settings: { reliability_pct: 85 },
  displayStates: { magnetic_declination_deg: 'Editable', reliability_pct: 'Summary' },
});

/** Pages in the order they are opened, each with the element whose content is compared. */
const PANES = [
  ['Advanced Options…', 'advancedSettingsTable'],
  ['route', 'promotedRouteSettings'],
  ['Station Setup…', 'promotedStationSettings'],
  ['conditions', 'promotedConditionsSettings'],
  ['conditions', 'promotedLiveDataSettings'],
  ['Integration Center…', 'promotedIntegrationsSettings'],
  ['cluster', 'clusterViewer'],
  ['logbook', 'tab-logbook'],
];

async function open(page, where) {
  if (where.endsWith('…')) {
    await page.click('.menu[data-menu="options"] .menu-title');
    await page.click(`.menu[data-menu="options"] .menu-list >> text="${where}"`);
  } else {
    await page.click(`.tabbar .tab[data-tab="${where}"]`);
  }
}

/** A page on the saved workspace above; with `idle: false` the browser never reports idle time. */
async function openPage(browser, server, { idle }) {
  const page = await browser.newPage();
  if (!idle) await page.addInitScript(() => (window.requestIdleCallback = () => 0));
  page.on('dialog', (d) => d.accept());
  await openOnWorkspace(page, server, SAVED);
  return page;
}

describe('panes drawn after start-up', () => {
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

  test('opened first, a pane shows what it shows drawn in idle time, changes before the opening included', async () => {
    const idle = await openPage(browser, server, { idle: true });
    const lazy = await openPage(browser, server, { idle: false });
    assert.equal(await lazy.innerHTML('#advancedSettingsTable'), '', 'not drawn before its page is opened');
    await idle.waitForSelector('#setting_reliability_pct', { state: 'attached' });
    for (const [where, id] of PANES) {
      await open(idle, where);
      await open(lazy, where);
      assert.equal(await lazy.innerHTML(`#${id}`), await idle.innerHTML(`#${id}`), id);
    }
    assert.equal(await lazy.inputValue('#setting_reliability_pct'), '85');
    assert.match(await lazy.textContent('#promotedRouteSettings'), /Magnetic declination/);
    assert.deepEqual([...idle.errors, ...lazy.errors], []);
    await idle.close();
    await lazy.close();

    // A reset before the settings page was ever opened: the table drawn afterwards shows the defaults.
    const reset = await openPage(browser, server, { idle: false });
    await reset.click('.menu[data-menu="workspace"] .menu-title');
    await reset.click('.menu[data-menu="workspace"] .menu-list >> text="Reset Workspace"');
    await reset.waitForFunction(() => document.getElementById('statusText').textContent === 'Workspace reset; antenna library preserved.');
    await open(reset, 'Advanced Options…');
    assert.equal(await reset.inputValue('#setting_reliability_pct'), '70');
    assert.equal(await reset.inputValue('#display_magnetic_declination_deg'), 'Hidden');
    assert.deepEqual(reset.errors, []);
    await reset.close();
  });
});
