// Actions: every menu entry and shortcut button carries an action key (data-action) that names what
// it does. Actions of features that are not in the page yet do nothing.
import { closeAllMenus } from './menus.js';
import { showTab } from './tabs.js';

/** Delay (ms) before scrolling to a field on a freshly shown tab, so its layout has settled. */
const SCROLL_DELAY_MS = 80;

/**
 * What each action key does: `tab` shows a tab page; `scrollTo` then scrolls to the first of these
 * element ids that exists (the field itself, else its card) into the middle of the view.
 */
export const ACTIONS = {
  calculate: {},
  'export-txt': {},
  'export-csv': {},
  exit: {},
  'apply-profile': {},
  'save-profile': {},
  'reset-workspace': {},
  advanced: { tab: 'advanced' },
  'more-advanced': { tab: 'advanced' },
  integrations: { tab: 'integrations' },
  'more-integrations': { tab: 'integrations' },
  reports: { tab: 'reports' },
  'more-reports': { tab: 'reports' },
  'interface-layout': {},
  'gps-portable': { tab: 'station', scrollTo: ['gpsPortSelect', 'portableGpsCard'] },
  'network-lan': { tab: 'integrations', scrollTo: ['bindAddressInput', 'integrationNetworkCard'] },
  'update-center': { tab: 'integrations', scrollTo: ['updateManifestUrlInput', 'integrationUpdateCard'] },
  diagnostics: { tab: 'integrations', scrollTo: ['integrationEventsTable', 'integrationEventsCard'] },
  station: { tab: 'station' },
  antennas: { tab: 'antennas' },
  conditions: { tab: 'conditions' },
  cluster: { tab: 'cluster' },
  'model-notes': {},
  'operation-notice': {},
  about: {},
};

const handlers = new Map();

/** Lets a feature take over an action key: fn() runs after the menus are closed and any tab is shown. */
export function registerAction(key, fn) {
  handlers.set(key, fn);
}

function scrollToFirst(ids) {
  for (const id of ids) {
    const el = document.getElementById(id);
    if (el) {
      el.scrollIntoView({ behavior: 'smooth', block: 'center' });
      return;
    }
  }
}

/** Carries out an action key; unknown keys only close the menus. */
export function performAction(key) {
  closeAllMenus();
  const action = ACTIONS[key];
  if (!action) return;
  if (action.tab) showTab(action.tab);
  if (action.scrollTo) setTimeout(() => scrollToFirst(action.scrollTo), SCROLL_DELAY_MS);
  const handler = handlers.get(key);
  if (handler) return handler();
}

/** Binds every element with an action key to performAction. */
export function initActions() {
  for (const el of document.querySelectorAll('[data-action]')) {
    el.addEventListener('click', () => performAction(el.dataset.action));
  }
}
