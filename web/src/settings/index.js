// Start-up of the settings: defaults before the saved workspace is loaded, then the views and actions.
import { registerAction } from '../shell/actions.js';
import { addRestoreListener } from '../state/workspace.js';
import { renderAdvancedTable, syncDisplaySelectors } from './advancedTable.js';
import { onChange } from './changeEvents.js';
import { initPathMode, syncPathModeUI } from './pathMode.js';
import { applySelectedProfile, renderProfiles, resetWorkspace, saveWorkspaceAs } from './profileActions.js';
import { renderPromoted } from './promoted.js';
import { checkRestoredSettings, fillSettingDefaults } from './settingValues.js';

/** Puts every setting's default into the workspace and checks every saved copy restored later. */
export function prepareSettings() {
  fillSettingDefaults();
  addRestoreListener(checkRestoredSettings);
}

/** Draws the profile selectors, the settings table and the promoted settings, and wires their actions. */
export function initSettings() {
  renderProfiles();
  renderAdvancedTable();
  initPathMode();
  renderPromoted();
  onChange('setting', (key) => {
    // After a reset every control shows a new value: draw the table again rather than chase each one.
    if (key === null) {
      renderAdvancedTable();
      syncPathModeUI();
    }
    renderPromoted();
  });
  onChange('display', () => {
    syncDisplaySelectors();
    renderPromoted();
  });
  registerAction('apply-profile', applySelectedProfile);
  registerAction('save-profile', saveWorkspaceAs);
  registerAction('reset-workspace', resetWorkspace);
}
