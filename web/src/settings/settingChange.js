// What happens when the operator changes a setting in any of its controls: store, keep the DX antenna
// source honest, show the value everywhere, tell the views that depend on it, save.
import { state } from '../state/state.js';
import { saveState } from '../state/workspace.js';
import { setStatus } from '../shell/status.js';
import { emitChange } from './changeEvents.js';
import { syncSettingControls } from './controlSync.js';
import { DEF_BY_KEY } from './definitions.js';
import { settingValueFromInput } from './settingValues.js';

/** Settings of the manual DX antenna: editing one makes the manual values the active source. */
const MANUAL_DX_KEYS = ['dx_antenna_type', 'dx_antenna_gain_dbi', 'dx_feedline_loss_db'];
const MANUAL_SOURCE = 'Manual entry';

/** Largest terrain-profile file read (bytes); a profile is a few hundred lines. */
export const TERRAIN_FILE_LIMIT_BYTES = 10 * 1024 * 1024;

/**
 * Stores what the operator entered for a setting (numbers by the page's number rule, limits not
 * applied), then: switches the DX antenna source to "Manual entry" when a manual DX value was edited
 * under another source, shows the value in every other bound control, announces the change (topic
 * "setting") and saves. `source` is the control that was changed.
 */
export function commitSetting(key, raw, source = null) {
  const def = DEF_BY_KEY[key];
  if (!def) return;
  const value = settingValueFromInput(def, raw);
  state.settings[key] = value;
  // Show what was stored (an emptied number field reads 0, as stored).
  if (def.type === 'number' && source && 'value' in source) source.value = String(value);
  if (MANUAL_DX_KEYS.includes(key) && state.settings.dx_antenna_source !== MANUAL_SOURCE) {
    state.settings.dx_antenna_source = MANUAL_SOURCE;
    syncSettingControls('dx_antenna_source');
    setStatus('DX antenna value edited; Manual entry is now the active override.');
  }
  syncSettingControls(key, source);
  emitChange('setting', key);
  saveState();
}

/**
 * A file chosen for a file setting (the terrain profile): its whole text is kept in memory as
 * state.terrainProfile {name, text} and its name stored as the setting's value. A file larger than
 * TERRAIN_FILE_LIMIT_BYTES or one that cannot be read is refused with a status and changes nothing.
 */
export async function commitSettingFile(key, file) {
  if (file.size > TERRAIN_FILE_LIMIT_BYTES) {
    setStatus(`${file.name} is too large for a terrain profile (limit 10 MB).`);
    return;
  }
  let text;
  try {
    text = await file.text();
  } catch (err) {
    console.warn('Terrain profile could not be read:', err);
    setStatus(`${file.name} could not be read.`);
    return;
  }
  state.terrainProfile = { name: file.name, text };
  commitSetting(key, file.name);
}
