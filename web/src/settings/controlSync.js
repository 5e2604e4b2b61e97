// Every control bound to a setting carries its key in data-setting-key; these keep them all showing
// the stored value.
import { state } from '../state/state.js';
import { DEF_BY_KEY } from './definitions.js';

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
