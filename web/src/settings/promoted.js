// Promoted settings: the ones the operator (or a profile) chose to show in the main tabs, read-only
// ("Summary") or as a control ("Editable"), each in the tab of its section.
import { $ } from '../core/dom.js';
import { state } from '../state/state.js';
import { BOUND_ATTRIBUTE, currentSettingValue, makeAdvancedControl } from './settingControls.js';
import { ADVANCED_DEFS, SETTING_SECTIONS } from './definitions.js';
import { displayStateOf } from './profiles.js';
import { formatSettingValue } from './settingValues.js';

/** The element that lists each section's promoted settings. */
export const PROMOTED_CONTAINERS = {
  Route: 'promotedRouteSettings',
  Station: 'promotedStationSettings',
  Conditions: 'promotedConditionsSettings',
  'Live Data': 'promotedLiveDataSettings',
  Integrations: 'promotedIntegrationsSettings',
};

/** Shown in a section's container when nothing of it is promoted. */
export const NOTHING_PROMOTED_TEXT = 'No advanced controls are promoted here. Use Options → Advanced Options.';

function item(def) {
  const shown = displayStateOf(state.displayStates, def.key);
  const row = document.createElement('div');
  row.className = `promoted-item ${shown === 'Summary' ? 'summary' : 'editable'}`;
  row.title = def.help;
  const label = document.createElement(shown === 'Summary' ? 'span' : 'label');
  label.className = 'promoted-label';
  label.textContent = def.label;
  if (shown === 'Summary') {
    const value = document.createElement('span');
    value.className = 'promoted-value';
    value.textContent = formatSettingValue(def, currentSettingValue(def.key));
    row.append(label, value);
  } else {
    const control = makeAdvancedControl(def, true);
    control.id = `promoted_${def.key}`;
    if (def.type !== 'file') label.htmlFor = control.id;
    row.append(label, control);
  }
  return row;
}

/** Key of the promoted control that has the keyboard focus, so a redraw can give it back. */
function focusedPromotedKey() {
  const el = document.activeElement;
  if (!el || !Object.values(PROMOTED_CONTAINERS).some((id) => $(id)?.contains(el))) return null;
  return el.closest(`[${BOUND_ATTRIBUTE}]`)?.getAttribute(BOUND_ATTRIBUTE) ?? null;
}

/** Redraws every section's promoted settings, in table order, keeping the focus on the same setting. */
export function renderPromoted() {
  if (typeof document === 'undefined') return;
  const focusedKey = focusedPromotedKey();
  for (const section of SETTING_SECTIONS) {
    const host = $(PROMOTED_CONTAINERS[section]);
    if (!host) continue;
    const shown = ADVANCED_DEFS.filter((d) => d.section === section && displayStateOf(state.displayStates, d.key) !== 'Hidden');
    if (shown.length === 0) {
      const empty = document.createElement('p');
      empty.className = 'empty';
      empty.textContent = NOTHING_PROMOTED_TEXT;
      host.replaceChildren(empty);
      continue;
    }
    const list = document.createElement('div');
    list.className = 'promoted-list';
    list.append(...shown.map(item));
    host.replaceChildren(list);
  }
  if (focusedKey) document.getElementById(`promoted_${focusedKey}`)?.focus();
}
