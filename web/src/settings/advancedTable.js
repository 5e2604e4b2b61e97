// The full settings page: every setting by section, with its display choice, its control and its help.
import { $ } from '../core/dom.js';
import { state } from '../state/state.js';
import { saveState } from '../state/workspace.js';
import { emitChange } from './changeEvents.js';
import { makeAdvancedControl } from './settingControls.js';
import { ADVANCED_DEFS, DISPLAY_STATES } from './definitions.js';
import { displayStateOf } from './profiles.js';

function cell(tag, className, ...children) {
  const el = document.createElement(tag);
  if (className) el.className = className;
  el.append(...children);
  return el;
}

function displaySelect(def) {
  const select = document.createElement('select');
  select.autocomplete = 'off';
  select.id = `display_${def.key}`;
  select.dataset.displayKey = def.key;
  select.setAttribute('aria-label', `Display of ${def.label}`);
  for (const name of DISPLAY_STATES) select.append(new Option(name, name));
  select.value = displayStateOf(state.displayStates, def.key);
  select.addEventListener('change', () => {
    state.displayStates[def.key] = select.value;
    emitChange('display');
    saveState();
  });
  return select;
}

/**
 * Draws the settings table into advancedSettingsTable: a header row per section, then per setting its
 * label, display-state selector, control and help text.
 */
export function renderAdvancedTable() {
  const host = $('advancedSettingsTable');
  if (!host) return;
  const table = cell('table', 'data-table settings-table');
  table.append(cell('thead', '', cell('tr', '', ...['Setting', 'Display', 'Value', 'Notes'].map((t) => cell('th', '', t)))));
  const body = cell('tbody', '');
  let section = null;
  for (const def of ADVANCED_DEFS) {
    if (def.section !== section) {
      section = def.section;
      const head = cell('th', '', section);
      head.colSpan = 4;
      body.append(cell('tr', 'section-row', head));
    }
    const label = cell('label', '', cell('strong', '', def.label));
    label.htmlFor = `setting_${def.key}`;
    body.append(
      cell(
        'tr', '',
        cell('td', 'setting-label', label),
        cell('td', 'setting-display', displaySelect(def)),
        cell('td', 'setting-value', makeAdvancedControl(def)),
        cell('td', 'setting-help', def.help),
      ),
    );
  }
  table.append(body);
  host.replaceChildren(table);
}

/** Shows the stored display states in the settings table's selectors (after a profile or a reset). */
export function syncDisplaySelectors() {
  for (const select of document.querySelectorAll('[data-display-key]')) {
    select.value = displayStateOf(state.displayStates, select.dataset.displayKey);
  }
}
