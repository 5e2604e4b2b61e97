// The Workspace menu and the settings page's buttons: apply a profile, save the display choices as a
// profile of the operator's own, reset the workspace.
import { $ } from '../core/dom.js';
import { state } from '../state/state.js';
import { saveState } from '../state/workspace.js';
import { setStatus } from '../shell/status.js';
import { emitChange } from './changeEvents.js';
import { applyProfile, profileNames, resetModelWorkspace, saveCustomProfile } from './profiles.js';

const PROFILE_SELECTS = ['profileSelect', 'advancedProfileSelect'];

/** Asked before a reset. */
export const RESET_CONFIRM_TEXT =
  'Reset advanced values and display choices to defaults? Your antenna library will be preserved.';

/** Fills both profile selectors (built-ins, then the operator's own) and selects the current profile. */
export function renderProfiles() {
  const names = profileNames(state.customProfiles);
  for (const id of PROFILE_SELECTS) {
    const select = $(id);
    if (!select) continue;
    select.replaceChildren(...names.map((name) => new Option(name, name)));
    select.value = state.profile;
  }
}

/** Applies the profile named in the toolbar selector (else the settings page's); an unknown name does nothing. */
export function applySelectedProfile() {
  const name = $('profileSelect')?.value || $('advancedProfileSelect')?.value || '';
  if (!applyProfile(state, name)) return;
  renderProfiles();
  emitChange('display');
  saveState();
  setStatus(`Workspace profile applied: ${name}`);
}

/** Asks for a name and saves the current display choices under it as the current profile. */
export function saveWorkspaceAs() {
  const answer = window.prompt('Name this workspace profile:', `${state.profile} Custom`);
  const name = saveCustomProfile(state, answer);
  if (!name) return;
  renderProfiles();
  saveState();
  setStatus(`Workspace saved as ${name}`);
}

/**
 * After confirmation, returns every setting, display choice, the scope and the profile to their
 * defaults and drops results, outlook, solar record and the loaded terrain profile; the antenna
 * library, DX setups, custom profiles and locations stay. Listeners of "reset" may reload the solar
 * record and replace the status.
 */
export function resetWorkspace() {
  if (!window.confirm(RESET_CONFIRM_TEXT)) return;
  resetModelWorkspace(state);
  // The setting now names no file, so a profile read earlier must not keep applying.
  state.terrainProfile = null;
  renderProfiles();
  emitChange('setting', null);
  emitChange('display');
  emitChange('scope', '');
  saveState();
  setStatus('Workspace reset; antenna library preserved.');
  emitChange('reset');
}
