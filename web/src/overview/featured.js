// The featured logger buttons of the Integration Center: N3FJP and GridTracker, each with the status
// the overview shows for it. Choosing one makes it the active logger and opens the log book.
import { $, setText } from '../core/dom.js';
import { setStatus } from '../shell/status.js';
import { showTab } from '../shell/tabs.js';
import { state } from '../state/state.js';
import { saveState } from '../state/workspace.js';
import { integrationDisplayStatus, liveContext } from './integrationStatus.js';
import { loggerLabel } from '../integrations/loggerDefs.js';

/** Featured loggers: key and the id of their button. */
export const FEATURED_LOGGERS = Object.freeze([
  ['n3fjp', 'featuredN3fjpBtn'],
  ['gridtracker', 'featuredGridTrackerBtn'],
]);

/** Shows each featured logger's status on its button. */
export function renderV120FeaturedIntegrationStatus(ctx = liveContext()) {
  for (const [key, id] of FEATURED_LOGGERS) {
    const button = $(id);
    if (!button) continue;
    const { text, cls } = integrationDisplayStatus(key, ctx);
    const badge = setText(`${id}Status`, text);
    if (badge) badge.className = `featured-status ${cls}`;
    button.classList.toggle('selected', state.activeLogger === key);
  }
}

/** Makes a featured logger the active logger, saves, shows the log book and says what to do next. */
export function configureFeaturedLogger(key) {
  state.activeLogger = key;
  // The log book's logger list, when it is on the page, follows the choice.
  const select = $('logBookSoftware');
  if (select && [...select.options].some((o) => o.value === key)) {
    select.value = key;
    select.dispatchEvent(new Event('change', { bubbles: true }));
  }
  saveState();
  renderV120FeaturedIntegrationStatus();
  showTab('logbook');
  setStatus(`${loggerLabel(key)} selected. Configure the connector and press Save Logger Settings.`);
}

/** Wires the featured logger buttons. */
export function initV120FeaturedIntegrations() {
  for (const [key, id] of FEATURED_LOGGERS) $(id)?.addEventListener('click', () => configureFeaturedLogger(key));
  renderV120FeaturedIntegrationStatus();
}
