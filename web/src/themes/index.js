// Start-up of the interface choices and the Help menu's texts.
import { registerAction } from '../shell/actions.js';
import { showAbout, showModelNotes, showOperationNotice } from './helpTexts.js';
import { initPreviewUiR2, openInterfaceLayoutDialog } from './themes.js';

/** Wires the appearance dialog, the density selectors, the map toggles and the Help texts. */
export function initThemes() {
  registerAction('interface-layout', openInterfaceLayoutDialog);
  registerAction('model-notes', showModelNotes);
  registerAction('operation-notice', showOperationNotice);
  registerAction('about', showAbout);
  initPreviewUiR2();
}
