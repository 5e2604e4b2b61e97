// The path selection: the route form's selector and the setting path_mode are one value.
import { PATH_MODE_CHOICES } from '../core/constants.js';
import { $ } from '../core/dom.js';
import { state } from '../state/state.js';
import { saveState } from '../state/workspace.js';
import { setStatus } from '../shell/status.js';
import { emitChange } from './changeEvents.js';
import { BOUND_ATTRIBUTE, syncSettingControls } from './settingControls.js';

/** A path selection as stored: one of the three choices, anything else "Short path". */
export function normalizePathMode(value) {
  return PATH_MODE_CHOICES.includes(value) ? value : PATH_MODE_CHOICES[0];
}

/** Shows the stored path selection in the route form and every control bound to it. */
export function syncPathModeUI() {
  state.settings.path_mode = normalizePathMode(state.settings.path_mode);
  syncSettingControls('path_mode');
}

/**
 * Sets the path selection, shows it everywhere, tells the views that depend on it and saves. With
 * `announce` (the operator used the route form) the status asks for a new calculation; results already
 * shown are not recalculated.
 */
export function setPathMode(value, announce = false) {
  const mode = normalizePathMode(value);
  state.settings.path_mode = mode;
  syncSettingControls('path_mode');
  emitChange('setting', 'path_mode');
  saveState();
  if (announce) setStatus(`Path selection: ${mode}. Run Calculate to refresh results.`);
}

/** Binds the route form's path selector to the setting. */
export function initPathMode() {
  const select = $('pathModeSelect');
  if (!select) return;
  select.setAttribute(BOUND_ATTRIBUTE, 'path_mode');
  select.addEventListener('change', () => setPathMode(select.value, true));
  syncPathModeUI();
}
