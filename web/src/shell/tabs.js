// Tab pages: exactly one is shown; its name is marked on the page body for the style sheet.
import { saveState } from '../state/workspace.js';

/** Every tab page, in page order. The last four are reached from the Options menu. */
export const TAB_NAMES = [
  'overview', 'route', 'seasonal', 'results', 'antennas', 'conditions', 'logbook', 'cluster',
  'station', 'advanced', 'integrations', 'reports',
];

const shownListeners = new Map();

/** Registers fn() to run each time the tab page `name` is shown (a view that draws only while shown). */
export function onTabShown(name, fn) {
  if (!shownListeners.has(name)) shownListeners.set(name, []);
  shownListeners.get(name).push(fn);
}

/** Marks the active tab on the page body. */
export function markActiveTab(name) {
  document.body.dataset.activeTab = name;
}

/** Shows the tab page "tab-{name}", highlights its button and saves the workspace. Unknown names are ignored. */
export function showTab(name) {
  if (!TAB_NAMES.includes(name) || !document.getElementById(`tab-${name}`)) return;
  markActiveTab(name);
  for (const button of document.querySelectorAll('.tabbar .tab')) {
    const active = button.dataset.tab === name;
    button.classList.toggle('active', active);
    button.setAttribute('aria-selected', String(active));
  }
  for (const tab of TAB_NAMES) {
    const page = document.getElementById(`tab-${tab}`);
    if (page) page.hidden = tab !== name;
  }
  for (const fn of shownListeners.get(name) ?? []) {
    try {
      fn();
    } catch (err) {
      console.error(`Drawing the ${name} tab failed:`, err);
    }
  }
  saveState();
}

/** Wires the tab buttons and every element that names a tab to open (data-open-tab). */
export function initTabs() {
  for (const button of document.querySelectorAll('.tabbar .tab')) {
    button.addEventListener('click', () => showTab(button.dataset.tab));
  }
  for (const el of document.querySelectorAll('[data-open-tab]')) {
    el.addEventListener('click', () => showTab(el.dataset.openTab));
  }
}
