// Start-up of the settings: defaults before the saved workspace is loaded, then the views and actions.
import { $ } from '../core/dom.js';
import { registerAction } from '../shell/actions.js';
import { renderShownOrIdle } from '../shell/tabs.js';
import { addRestoreListener } from '../state/workspace.js';
import { renderAdvancedTable, syncDisplaySelectors } from './advancedTable.js';
import { onChange } from './changeEvents.js';
import { initPathMode, syncPathModeUI } from './pathMode.js';
import { applySelectedProfile, renderProfiles, resetWorkspace, saveWorkspaceAs } from './profileActions.js';
import { PROMOTED_CONTAINERS, renderPromoted } from './promoted.js';
import { checkRestoredSettings, fillSettingDefaults } from './settingValues.js';

/** Puts every setting's default into the workspace and checks every saved copy restored later. */
export function prepareSettings() {
  fillSettingDefaults();
  addRestoreListener(checkRestoredSettings);
}

// The settings table (a row of controls per setting) is drawn when its page is first opened or in
// the first idle moment after start-up; until then a reset has nothing to redraw.
let tableDrawn = false;
function drawTable() {
  tableDrawn = true;
  renderAdvancedTable();
}

// The promoted settings live in pages other than the overview: at start-up they are drawn when the
// first of those pages is opened or in the first idle moment; every change afterwards redraws them.
let promotedDrawn = false;
function drawPromoted() {
  promotedDrawn = true;
  renderPromoted();
}
function drawPromotedOnce() {
  if (!promotedDrawn) drawPromoted();
}

/** The tab pages that hold promoted settings ("route" for "tab-route"). */
function promotedPages() {
  const pages = Object.values(PROMOTED_CONTAINERS).map((id) => $(id)?.closest('.tab-page')?.id.replace(/^tab-/, ''));
  return [...new Set(pages.filter(Boolean))];
}

/** Draws the profile selectors, the settings table and the promoted settings, and wires their actions. */
export function initSettings() {
  renderProfiles();
  renderShownOrIdle('advanced', drawTable);
  initPathMode();
  for (const page of promotedPages()) renderShownOrIdle(page, drawPromotedOnce);
  onChange('setting', (key) => {
    // After a reset every control shows a new value: draw the table again rather than chase each one.
    if (key === null) {
      if (tableDrawn) renderAdvancedTable();
      syncPathModeUI();
    }
    drawPromoted();
  });
  onChange('display', () => {
    syncDisplaySelectors();
    drawPromoted();
  });
  registerAction('apply-profile', applySelectedProfile);
  registerAction('save-profile', saveWorkspaceAs);
  registerAction('reset-workspace', resetWorkspace);
}
