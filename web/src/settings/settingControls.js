// Controls bound to settings, and what a change in one of them does. A setting can have several
// controls at once (the settings page, a promoted copy in a main tab, the route form's path selector,
// the DX antenna manager's source); each carries the key in data-setting-key and shows the same
// stored value. A change is stored, shown in every other control, announced and saved.
import { state } from '../state/state.js';
import { saveState } from '../state/workspace.js';
import { setStatus } from '../shell/status.js';
import { emitChange } from './changeEvents.js';
import { DEF_BY_KEY } from './definitions.js';
import { checkSettingInput, settingValueFromInput } from './settingValues.js';

/** Attribute naming the setting a control is bound to. */
export const BOUND_ATTRIBUTE = 'data-setting-key';

/** The stored value of a setting, or its default when unset. */
export function currentSettingValue(key) {
  const value = state.settings?.[key];
  return value === undefined ? (DEF_BY_KEY[key]?.def ?? '') : value;
}

/** Text beside a file setting's picker: the stored file name, or "No file". */
export function fileLabel(key) {
  return String(currentSettingValue(key) || '') || 'No file';
}

/** Shows a setting's stored value in every control bound to it except `source` (the one just changed). */
export function syncSettingControls(key, source = null) {
  if (typeof document === 'undefined') return;
  const value = currentSettingValue(key);
  for (const el of document.querySelectorAll(`[${BOUND_ATTRIBUTE}="${key}"]`)) {
    if (el === source) continue;
    if (el.classList.contains('file-control')) {
      const name = el.querySelector('.file-name');
      if (name) name.textContent = fileLabel(key);
    } else if ('value' in el) {
      el.value = String(value);
    }
  }
}

/** Settings of the manual DX antenna: editing one makes the manual values the active source. */
const MANUAL_DX_KEYS = ['dx_antenna_type', 'dx_antenna_gain_dbi', 'dx_feedline_loss_db'];
const MANUAL_SOURCE = 'Manual entry';

/** Largest terrain-profile file read (bytes); a profile is a few hundred lines. */
export const TERRAIN_FILE_LIMIT_BYTES = 10 * 1024 * 1024;

/** Outlines a control whose typed value was refused and names the range beside it ('' clears). */
function markSettingControl(el, message) {
  if (!el || typeof el.classList === 'undefined') return;
  el.classList.toggle('invalid', Boolean(message));
  el.setAttribute('aria-invalid', message ? 'true' : 'false');
  el.title = message;
  const holder = el.parentElement;
  let note = holder?.querySelector(':scope > .field-message');
  if (message && holder && !note) {
    note = document.createElement('p');
    note.className = 'field-message';
    note.setAttribute('role', 'alert');
    holder.append(note);
  }
  if (note) {
    note.textContent = message;
    note.hidden = !message;
  }
}

/**
 * Stores what the operator entered for a setting (numbers by the page's number rule, limits not
 * applied), then: switches the DX antenna source to "Manual entry" when a manual DX value was edited
 * under another source, shows the value in every other bound control, announces the change (topic
 * "setting") and saves. `source` is the control that was changed.
 */
export function commitSetting(key, raw, source = null) {
  const def = DEF_BY_KEY[key];
  if (!def) return;
  const check = checkSettingInput(def, raw);
  markSettingControl(source, check.ok ? '' : check.message);
  if (!check.ok) {
    // Refused, never replaced: the stored value stays and the control says why.
    setStatus(check.message);
    return;
  }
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

function choiceControl(def) {
  const select = document.createElement('select');
  select.autocomplete = 'off';
  for (const choice of def.choices) select.append(new Option(choice, choice));
  select.value = String(currentSettingValue(def.key));
  select.addEventListener('change', () => commitSetting(def.key, select.value, select));
  return select;
}

function fieldControl(def) {
  const input = document.createElement('input');
  input.type = def.type === 'number' ? 'number' : 'text';
  input.autocomplete = 'off';
  input.spellcheck = false;
  // Limits are hints only: the browser marks a value outside them, the value is stored as typed.
  for (const hint of ['min', 'max', 'step']) if (def[hint] !== undefined) input[hint] = String(def[hint]);
  input.value = String(currentSettingValue(def.key));
  input.addEventListener('change', () => commitSetting(def.key, input.value, input));
  return input;
}

function fileControl(def) {
  const wrap = document.createElement('span');
  wrap.className = 'file-control';
  const button = document.createElement('label');
  button.className = 'btn small';
  const input = document.createElement('input');
  input.type = 'file';
  input.accept = '.csv,text/csv';
  input.hidden = true;
  button.append('Choose CSV…', input);
  const name = document.createElement('span');
  name.className = 'file-name';
  name.textContent = fileLabel(def.key);
  input.addEventListener('change', async () => {
    const file = input.files?.[0];
    input.value = '';
    if (file) await commitSettingFile(def.key, file);
  });
  wrap.append(button, name);
  return wrap;
}

/**
 * A control bound to one setting: a selector for a choice, a number or text field (with the
 * definition's min, max and step as hints), or a CSV file picker with the stored file name. `compact`
 * marks the smaller promoted copy; the full-size one gets the id "setting_{key}".
 */
export function makeAdvancedControl(def, compact = false) {
  const el = def.type === 'choice' ? choiceControl(def) : def.type === 'file' ? fileControl(def) : fieldControl(def);
  el.setAttribute(BOUND_ATTRIBUTE, def.key);
  el.classList.add('setting-control');
  if (compact) el.classList.add('compact');
  else el.id = `setting_${def.key}`;
  return el;
}
