// Controls bound to one setting each. A setting can have several controls at once (the settings page,
// a promoted copy in a main tab, the route form's path selector, the DX antenna manager's source);
// every one of them carries the key in data-setting-key and shows the same stored value.
import { BOUND_ATTRIBUTE, currentSettingValue, fileLabel } from './controlSync.js';
import { commitSetting, commitSettingFile } from './settingChange.js';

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
