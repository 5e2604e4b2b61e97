// Settings, profiles, the antenna library and DX antenna setups in a real browser against the real
// host: what an operator enters is kept across reloads, bad input never reaches the saved workspace,
// a damaged saved workspace never stops the page, and panes drawn after start-up show the same.
import { describe, test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { LOCAL_READY, startTestHost, launchBrowser, waitForStartup, openOnWorkspace, savedWorkspace } from './helpers/browser.mjs';

/**
 * A new page opened on a stored workspace text (null: none; see openOnWorkspace). With `idle: false`
 * the browser never reports idle time, so panes left for it are drawn only when their page is opened.
 */
async function openPage(browser, server, text = null, { idle = true } = {}) {
  const page = await browser.newPage();
  if (!idle) await page.addInitScript(() => (window.requestIdleCallback = () => 0));
  // Every alert, confirm and prompt is recorded; `page.answers` holds the replies (prompt text, or
  // false to cancel a confirm), taken in order; without one a dialog is accepted.
  page.dialogs = [];
  page.answers = [];
  page.on('dialog', async (d) => {
    page.dialogs.push({ type: d.type(), message: d.message(), defaultValue: d.defaultValue() });
    const answer = page.answers.shift();
    if (answer === false) await d.dismiss();
    else await d.accept(typeof answer === 'string' ? answer : undefined);
  });
  await openOnWorkspace(page, server, text);
  return page;
}

async function reload(page) {
  await page.reload();
  await waitForStartup(page);
}

async function menu(page, name, entry) {
  await page.click(`.menu[data-menu="${name}"] .menu-title`);
  await page.click(`.menu[data-menu="${name}"] .menu-list >> text="${entry}"`);
}

const status = (page) => page.textContent('#statusText');
/** Each table row as its cells' texts; the lines of a cell (its blocks) joined with a line break. */
const rowTexts = (page) =>
  page.$$eval('#antennaTable tbody tr', (rows) =>
    rows.map((r) =>
      [...r.cells].map((c) =>
        c.children.length && [...c.children].every((d) => d.tagName === 'DIV')
          ? [...c.children].map((d) => d.textContent.trim()).join('\n')
          : c.textContent.trim(),
      ),
    ),
  );
const optionValues = (page, sel) => page.$$eval(`${sel} option`, (os) => os.map((o) => o.value));

/** Sets a field's text as typed and lets it report the change. */
async function enter(page, selector, value) {
  await page.$eval(
    selector,
    (el, v) => {
      el.value = v;
      el.dispatchEvent(new Event('input', { bubbles: true }));
      el.dispatchEvent(new Event('change', { bubbles: true }));
    },
    value,
  );
}

// Panes the start-up leaves for later (the settings table, the promoted settings, the cluster viewer and
// the log book), on this workspace.
const SAVED = JSON.stringify({
  settings: { reliability_pct: 85 },
  displayStates: { magnetic_declination_deg: 'Editable', reliability_pct: 'Summary' },
});

/** Pages in the order they are opened, each with the element whose content is compared. */
const LATER_PANES = [
  ['Advanced Options…', 'advancedSettingsTable'],
  ['route', 'promotedRouteSettings'],
  ['Station Setup…', 'promotedStationSettings'],
  ['conditions', 'promotedConditionsSettings'],
  ['conditions', 'promotedLiveDataSettings'],
  ['Integration Center…', 'promotedIntegrationsSettings'],
  ['cluster', 'clusterViewer'],
  ['logbook', 'tab-logbook'],
];

async function openPane(page, where) {
  if (where.endsWith('…')) await menu(page, 'options', where);
  else await page.click(`.tabbar .tab[data-tab="${where}"]`);
}

describe('settings and antennas', () => {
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

  test('an operator builds a library and a profile, finds them after a reload, and a reset keeps the library', async () => {
    const page = await openPage(browser, server);
    await page.click('.tabbar .tab[data-tab="antennas"]');
    assert.match(await page.textContent('#antennaLibrary'), /No station antennas configured/);

    // First antenna from the toolbar; its band-specific gain is mistyped, then fixed.
    await page.click('#addAntennaBtn');
    assert.equal(await page.textContent('#antennaModalTitle'), 'Add Antenna');
    assert.equal(await page.inputValue('#antennaBandsInput'), '20');
    await page.fill('#antennaNameInput', 'Tower Yagi');
    await page.fill('#antennaBandsInput', '20m, 15m, 10m');
    await page.fill('#antennaElementsInput', '4');
    await page.fill('#antennaHeightInput', '50');
    await page.fill('#antennaOrientationInput', '45');
    await page.fill('#antennaPowerInput', '500');
    await page.fill('#antennaLossInput', '0.9');
    await page.fill('#antennaBandGainInput', '20=7.2');
    await page.click('#saveAntennaBtn');
    assert.deepEqual(page.dialogs.pop(), { type: 'alert', message: 'gain must use band:value, for example 20:6.0.', defaultValue: '' });
    assert.ok(await page.isVisible('#antennaModalBackdrop'), 'the dialog stays open');
    assert.equal(await page.textContent('#antennaModalError'), 'gain must use band:value, for example 20:6.0.');
    await page.fill('#antennaBandGainInput', '20:7.2; 15:7.6');
    await page.setInputFiles('#antennaPatternInput', {
      name: 'tower.csv', mimeType: 'text/csv', buffer: Buffer.from('Azimuth,Gain\n0,0\n-90,-12\n180,-20\n'),
    });
    await page.waitForFunction(() => document.getElementById('antennaPatternName').textContent.startsWith('tower.csv'));
    assert.equal(await page.textContent('#antennaPatternName'), 'tower.csv: 3 points (replaces on save)');
    await page.click('#saveAntennaBtn');
    assert.equal(await page.isVisible('#antennaModalBackdrop'), false);
    assert.equal(await status(page), 'Antenna saved: Tower Yagi');

    // Second antenna from the tab: type-specific fields follow the type.
    await page.click('#antennaTabAddBtn');
    await page.fill('#antennaNameInput', '40 m vertical');
    await page.fill('#antennaBandsInput', '40m');
    await page.selectOption('#antennaTypeSelect', 'Vertical');
    assert.equal(await page.isVisible('#antennaElementsInput'), false);
    await page.selectOption('#antennaVerticalTypeSelect', '1/4-wave elevated');
    await page.selectOption('#antennaPolarizationSelect', 'Vertical');
    await page.press('#antennaNameInput', 'Enter');
    assert.equal(await status(page), 'Antenna saved: 40 m vertical');

    const rows = [
      ['Tower Yagi', '20 m, 15 m, 10 m\nband-specific engineering data', 'Yagi Antenna', '4 elements', '50.0 ft AGL\n0 ft ASL site', '45.0°', '500 W', '0.90 dB'],
      ['40 m vertical', '40 m', 'Vertical', '1/4-wave elevated', '20.0 ft AGL\n0 ft ASL site', '0.0°', '100 W', '0.00 dB'],
    ];
    assert.deepEqual((await rowTexts(page)).map((r) => r.slice(0, 8)), rows);
    assert.equal(await page.textContent('#antennaCount'), '2 antennas');

    // One antenna as the analysis scope.
    assert.equal(await page.textContent('#calculateBtn'), 'Calculate All Antennas');
    await page.selectOption('#analysisAntennaSelect', 'Tower Yagi');
    assert.equal(await page.textContent('#calculateBtn'), 'Calculate Selected Antenna');
    assert.equal(await status(page), 'Analysis antenna selected: Tower Yagi. Run Calculate Selected Antenna.');

    // A setting, a profile, one more promoted setting, saved as the operator's own profile.
    await menu(page, 'options', 'Advanced Options…');
    await page.fill('#setting_reliability_pct', '85');
    await page.press('#setting_reliability_pct', 'Tab');
    await page.selectOption('#profileSelect', 'Regional/NVIS');
    await page.click('#applyProfileBtn');
    assert.equal(await status(page), 'Workspace profile applied: Regional/NVIS');
    assert.equal(await page.inputValue('#advancedProfileSelect'), 'Regional/NVIS');
    assert.equal(await page.inputValue('#display_path_mode'), 'Hidden');
    await page.selectOption('#display_magnetic_declination_deg', 'Editable');
    await page.setInputFiles('#setting_terrain_profile_file input', {
      name: 'ridge.csv', mimeType: 'text/csv', buffer: Buffer.from('miles,feet\n1,800\n'),
    });
    await page.waitForFunction(() => document.querySelector('#setting_terrain_profile_file .file-name').textContent === 'ridge.csv');
    page.answers.push('My NVIS');
    await menu(page, 'workspace', 'Save Workspace As…');
    assert.deepEqual(page.dialogs.pop(), { type: 'prompt', message: 'Name this workspace profile:', defaultValue: 'Regional/NVIS Custom' });
    assert.equal(await status(page), 'Workspace saved as My NVIS');

    const check = async () => {
      assert.deepEqual((await rowTexts(page)).map((r) => r.slice(0, 8)), rows);
      assert.equal(await page.inputValue('#analysisAntennaSelect'), 'Tower Yagi');
      assert.equal(await page.textContent('#calculateBtn'), 'Calculate Selected Antenna');
      assert.equal(await page.inputValue('#profileSelect'), 'My NVIS');
      assert.equal(await page.inputValue('#advancedProfileSelect'), 'My NVIS');
      await menu(page, 'options', 'Advanced Options…');
      assert.equal(await page.inputValue('#setting_reliability_pct'), '85');
      assert.equal(await page.inputValue('#display_magnetic_declination_deg'), 'Editable');
      // The promoted settings as the operator finds them, on the Path Analysis page.
      await page.click('.tabbar .tab[data-tab="route"]');
      const route = await page.textContent('#promotedRouteSettings');
      assert.match(route, /Magnetic declination/);
      assert.doesNotMatch(route, /Path selection/, 'hidden by the profile');
      assert.equal(await page.inputValue('#pathModeSelect'), 'Short path', 'its value stays in force');
      assert.equal(await page.textContent('#setting_terrain_profile_file .file-name'), 'ridge.csv');
      const tower = (await savedWorkspace(page)).antennas[0];
      assert.deepEqual([tower.pattern_name, tower.pattern_data], ['tower.csv', [[0, 0], [270, -12], [180, -20]]]);
    };
    await check();
    await reload(page);
    await check();

    // Reset: values, display choices, scope and profile return; the library and custom profiles stay.
    await menu(page, 'workspace', 'Reset Workspace');
    assert.equal(
      page.dialogs.pop().message,
      'Reset advanced values and display choices to defaults? Your antenna library will be preserved.',
    );
    const afterReset = async () => {
      await menu(page, 'options', 'Advanced Options…');
      assert.equal(await page.inputValue('#setting_reliability_pct'), '70');
      assert.equal(await page.inputValue('#profileSelect'), 'Basic HF');
      assert.equal(await page.inputValue('#display_magnetic_declination_deg'), 'Hidden');
      assert.equal(await page.inputValue('#analysisAntennaSelect'), '');
      assert.equal(await page.textContent('#calculateBtn'), 'Calculate All Antennas');
      assert.equal((await rowTexts(page)).length, 2);
      assert.ok((await optionValues(page, '#profileSelect')).includes('My NVIS'));
      assert.equal(await page.textContent('#setting_terrain_profile_file .file-name'), 'No file');
    };
    assert.equal(await status(page), 'Workspace reset; antenna library preserved.');
    await afterReset();
    await reload(page);
    await afterReset();

    // A cancelled reset changes nothing.
    await menu(page, 'options', 'Advanced Options…');
    await page.fill('#setting_reliability_pct', '60');
    await page.press('#setting_reliability_pct', 'Tab');
    page.answers.push(false);
    await menu(page, 'workspace', 'Reset Workspace');
    assert.equal(await page.inputValue('#setting_reliability_pct'), '60');
    assert.deepEqual(page.errors, []);
    await page.close();
  });

  test('bad numbers never reach the saved workspace', async () => {
    const page = await openPage(browser, server);
    await menu(page, 'options', 'Advanced Options…');
    const numberKeys = await page.$$eval('#advancedSettingsTable input[type="number"]', (els) => els.map((e) => e.id.slice(8)));
    assert.equal(numberKeys.length, 20);
    for (const typed of ['', 'abc', '-5', '1e400', 'NaN', '99999999999999999999']) {
      for (const key of numberKeys) await enter(page, `#setting_${key}`, typed);
      const { settings } = await savedWorkspace(page);
      for (const key of numberKeys) assert.ok(Number.isFinite(settings[key]), `${key} after ${JSON.stringify(typed)}: ${settings[key]}`);
    }
    // An emptied field stores 0 (not the default), a negative value is kept for the reader to bound.
    await enter(page, '#setting_receiver_sensitivity_dbm', '');
    await enter(page, '#setting_local_noise_penalty_db', '-5');
    const { settings } = await savedWorkspace(page);
    assert.equal(settings.receiver_sensitivity_dbm, 0);
    assert.equal(settings.local_noise_penalty_db, -5);
    assert.equal(await page.inputValue('#setting_receiver_sensitivity_dbm'), '0');

    // Every number of the antenna editor given text, blank, negative, overflowing and NaN: an emptied
    // field keeps the page's rule; anything else outside its range is refused with the range named,
    // the field outlined, and nothing saved.
    const numberFields = ['Elements', 'Height', 'SiteElevation', 'Orientation', 'Power', 'Loss', 'GainOverride'];
    const before = (await savedWorkspace(page)).antennas.length;
    await page.click('#addAntennaBtn');
    await page.fill('#antennaNameInput', 'Typed blank');
    for (const field of numberFields) await page.fill(`#antenna${field}Input`, '');
    await page.click('#saveAntennaBtn');
    const blank = (await savedWorkspace(page)).antennas.at(-1);
    assert.deepEqual(
      [blank.elements, blank.height_agl_ft, blank.site_elevation_asl_ft, blank.orientation_deg, blank.power_w, blank.feedline_loss_db, blank.gain_override_dbi],
      [0, 0, 0, 0, 0.001, 0, null],
    );
    for (const typed of ['abc', '-5', '1e400', 'NaN']) {
      await page.click('#addAntennaBtn');
      await page.fill('#antennaNameInput', `Typed ${typed}`);
      for (const field of numberFields) await page.fill(`#antenna${field}Input`, typed);
      page.dialogs.length = 0;
      await page.click('#saveAntennaBtn');
      await page.waitForFunction(() => document.getElementById('antennaModalError').textContent !== '');
      assert.equal(await page.textContent('#antennaModalError'), `Yagi elements must be a whole number from 2 to 30 (got “${typed}”).`);
      assert.equal(await page.getAttribute('#antennaElementsInput', 'aria-invalid'), 'true');
      assert.equal((await savedWorkspace(page)).antennas.length, before + 1, `${typed}: nothing saved`);
      await page.click('[data-close-modal="antenna"]');
    }
    await reload(page);
    await page.click('.tabbar .tab[data-tab="antennas"]');
    assert.equal((await rowTexts(page)).length, before + 1);
    assert.doesNotMatch(await page.textContent('#antennaTable'), /NaN|undefined|Infinity/);
    assert.deepEqual(page.errors, []);
    await page.close();
  });

  test('a damaged saved workspace loads defaults and the page still starts', async () => {
    const page = await openPage(browser, server, '{"settings":{"reliability_pct":85},"antennas":[{"name":"Tru');
    assert.equal(await status(page), LOCAL_READY);
    await menu(page, 'options', 'Advanced Options…');
    assert.equal(await page.inputValue('#setting_reliability_pct'), '70');
    assert.equal(await page.inputValue('#profileSelect'), 'Basic HF');
    await page.close();

    const damaged = {
      settings: { reliability_pct: 'abc', path_mode: 'Sideways', manual_kp: null, dx_antenna_gain_dbi: { x: 1 }, retired: 5 },
      displayStates: { path_mode: 'Visible', reliability_pct: 'Summary' },
      customProfiles: { Mine: 'x', Good: { manual_ap: 'Editable' } },
      profile: 42,
      antennas: [null, 7, { name: 'Wire', bands: '80m 40m', power_w: 'lots', orientation_deg: -90, pattern_data: 'x' }],
      analysisAntenna: 'Gone',
      dxAntennaSetups: [{ name: 'At DX', callsign: 'dl1abc', default_gain_dbi: 'x' }, 'junk'],
      activeDxAntennaSetupId: 5,
    };
    const p2 = await openPage(browser, server, JSON.stringify(damaged));
    assert.equal(await status(p2), LOCAL_READY);
    await p2.click('.tabbar .tab[data-tab="antennas"]');
    assert.deepEqual((await rowTexts(p2)).map((r) => r.slice(0, 8)), [
      ['Wire', '80 m, 40 m', '', '', '20.0 ft AGL\n0 ft ASL site', '270.0°', '100 W', '0.00 dB'],
    ]);
    assert.equal(await p2.inputValue('#analysisAntennaSelect'), '');
    await menu(p2, 'options', 'Advanced Options…');
    assert.equal(await p2.inputValue('#setting_reliability_pct'), '70');
    assert.equal(await p2.inputValue('#setting_path_mode'), 'Short path');
    assert.equal(await p2.inputValue('#display_reliability_pct'), 'Summary');
    assert.deepEqual(await optionValues(p2, '#profileSelect'), [
      'Basic HF', 'Advanced HF', '6-Meter DX', 'Regional/NVIS', 'Mobile Station', 'Contest Station', 'Portable/POTA',
      'Full Engineering View', 'Good',
    ]);
    await menu(p2, 'options', 'Station Setup…');
    assert.match(await p2.textContent('#dxSetupTable'), /At DX.*DL1ABC.*0 dBi \/ 0 dB/s);
    // The next save writes a whole, sound workspace.
    const snap = await savedWorkspace(p2);
    assert.equal(snap.settings.reliability_pct, 70);
    assert.equal(snap.settings.manual_kp, 2);
    assert.equal(snap.settings.dx_antenna_gain_dbi, 0);
    assert.equal(snap.settings.retired, undefined);
    assert.equal(snap.profile, 'Basic HF');
    assert.match(snap.dxAntennaSetups[0].id, /^dx-/);
    assert.deepEqual(p2.errors, []);
    await p2.close();
  });

  test('DX antenna setups follow the DX callsign', async () => {
    const page = await openPage(browser, server);
    await page.click('.tabbar .tab[data-tab="route"]');
    await page.fill('#dxCallInput', 'k1abc');
    await menu(page, 'options', 'Station Setup…');
    assert.match(await page.textContent('#dxAntennaSetupTable'), /No saved DX station antenna setups/);

    await page.click('#addDxAntennaSetupBtn');
    assert.equal(await page.textContent('#dxAntennaSetupModalTitle'), 'Add DX Station Antenna Setup');
    assert.equal(await page.inputValue('#dxSetupCallsignInput'), 'K1ABC', 'proposes the route callsign');
    await page.click('#saveDxAntennaSetupBtn');
    assert.equal(page.dialogs.pop().message, 'Enter a setup name.');
    await page.fill('#dxSetupNameInput', 'Beam at DL1ABC');
    await page.fill('#dxSetupCallsignInput', 'dl1abc');
    await page.fill('#dxSetupGainInput', '7.5');
    await page.fill('#dxSetupBandGainInput', '20:8.1');
    await page.click('#saveDxAntennaSetupBtn');
    assert.equal(await status(page), 'DX station antenna setup saved: Beam at DL1ABC');
    await page.click('#addDxAntennaSetupBtn');
    await page.fill('#dxSetupNameInput', 'Dipole anywhere');
    await page.fill('#dxSetupCallsignInput', '');
    await page.click('#saveDxAntennaSetupBtn');

    assert.equal(await page.inputValue('#dxAntennaSourceSelect'), 'Saved DX station setup');
    assert.deepEqual(
      await page.$$eval('#dxAntennaSetupSelect option', (os) => os.map((o) => o.textContent)),
      ['Beam at DL1ABC — DL1ABC', 'Dipole anywhere'],
    );
    // A mobile form of the callsign selects the setup saved for the plain callsign.
    await page.click('.tabbar .tab[data-tab="route"]');
    await page.fill('#dxCallInput', 'dl1abc/mm');
    await menu(page, 'options', 'Station Setup…');
    assert.match(await page.textContent('#dxAntennaSetupSelect option:checked'), /^Beam at DL1ABC/);
    assert.equal(
      await page.textContent('#dxAntennaSummary'),
      'Active source: Saved DX setup: Beam at DL1ABC. Beam at DL1ABC; 8.1 dBi gain and 0.0 dB loss on 20 m; Unknown. ' +
        'Calculations automatically use each band\'s saved values.',
    );
    await reload(page);
    await menu(page, 'options', 'Station Setup…');
    assert.match(await page.textContent('#dxAntennaSetupSelect option:checked'), /^Beam at DL1ABC/);

    // Editing the manual gain makes it the active source everywhere.
    await page.fill('#promoted_dx_antenna_gain_dbi', '3');
    await page.press('#promoted_dx_antenna_gain_dbi', 'Tab');
    assert.equal(await status(page), 'DX antenna value edited; Manual entry is now the active override.');
    assert.equal(await page.inputValue('#dxAntennaSourceSelect'), 'Manual entry');
    assert.equal(await page.inputValue('#promoted_dx_antenna_source'), 'Manual entry');
    assert.ok(await page.isDisabled('#dxAntennaSetupSelect'));

    // Choosing a setup brings the saved source back; deleting the last one returns to manual entry.
    await page.selectOption('#dxAntennaSourceSelect', 'Saved DX station setup');
    assert.equal(await status(page), 'DX antenna source updated.');
    for (let i = 0; i < 2; i += 1) {
      await page.click('#deleteDxAntennaSetupBtn');
      assert.match(page.dialogs.pop().message, /^Delete DX antenna setup “.+”\?$/);
      assert.equal(await status(page), 'DX station antenna setup deleted.');
    }
    assert.equal(await page.inputValue('#dxAntennaSourceSelect'), 'Manual entry');
    assert.ok(await page.isDisabled('#editDxAntennaSetupBtn'));
    assert.deepEqual(page.errors, []);
    await page.close();
  });

  test('example antennas only on request, appended with new names', async () => {
    const page = await openPage(browser, server);
    await page.click('.tabbar .tab[data-tab="antennas"]');
    await page.click('#loadExampleAntennasBtn');
    assert.equal(page.dialogs.length, 0, 'an empty library is not asked');
    assert.equal(await status(page), 'Loaded 5 generic example antennas.');
    page.answers.push(false);
    await page.click('#loadExampleAntennasBtn');
    assert.equal(page.dialogs.pop().message, 'Append the five generic example antennas to your existing antenna library?');
    assert.equal((await rowTexts(page)).length, 5);
    await page.click('#loadExampleAntennasBtn');
    const names = (await rowTexts(page)).map((r) => r[0].split('\n')[0]);
    assert.equal(names.length, 10);
    assert.equal(names[5], '6 m 5-element Yagi (Imported 2)');
    // Deleting the scope's antenna returns the scope to all antennas.
    await page.selectOption('#analysisAntennaSelect', '40 m Inverted V');
    page.answers.push(true);
    await page.click('[data-antenna-delete="3"]');
    assert.equal(page.dialogs.pop().message, 'Delete “40 m Inverted V”?');
    assert.ok((await optionValues(page, '#analysisAntennaSelect')).includes('40 m Inverted V (Imported 2)'));
    assert.equal(await page.inputValue('#analysisAntennaSelect'), '');
    assert.deepEqual(page.errors, []);
    await page.close();
  });

  test('opened first, a pane shows what it shows drawn in idle time, changes before the opening included', async () => {
    const idle = await openPage(browser, server, SAVED);
    const lazy = await openPage(browser, server, SAVED, { idle: false });
    assert.equal(await lazy.innerHTML('#advancedSettingsTable'), '', 'not drawn before its page is opened');
    await idle.waitForSelector('#setting_reliability_pct', { state: 'attached' });
    for (const [where, id] of LATER_PANES) {
      await openPane(idle, where);
      await openPane(lazy, where);
      assert.equal(await lazy.innerHTML(`#${id}`), await idle.innerHTML(`#${id}`), id);
    }
    assert.equal(await lazy.inputValue('#setting_reliability_pct'), '85');
    assert.match(await lazy.textContent('#promotedRouteSettings'), /Magnetic declination/);
    assert.deepEqual([...idle.errors, ...lazy.errors], []);
    await idle.close();
    await lazy.close();

    // A reset before the settings page was ever opened: the table drawn afterwards shows the defaults.
    const reset = await openPage(browser, server, SAVED, { idle: false });
    await menu(reset, 'workspace', 'Reset Workspace');
    assert.equal(await status(reset), 'Workspace reset; antenna library preserved.');
    await openPane(reset, 'Advanced Options…');
    assert.equal(await reset.inputValue('#setting_reliability_pct'), '70');
    assert.equal(await reset.inputValue('#display_magnetic_declination_deg'), 'Hidden');
    assert.deepEqual(reset.errors, []);
    await reset.close();
  });
});
