// The Integration events table: the newest events of the last poll at the operator's detail level,
// and the button that clears the view (the host's log is not touched).
import { $, esc } from '../core/dom.js';
import { setStatus } from '../shell/status.js';
import { state } from '../state/state.js';
import { eventDataForDisplay, visibleEvents } from './eventView.js';

export const CLEARED_STATUS = 'Integration event view cleared. New events will continue to appear.';

/** The table body's HTML for events at a detail level; every outside text is escaped. */
export function integrationEventsHtml(events, level, ignoreBefore = 0) {
  const rows = visibleEvents(events, ignoreBefore);
  if (rows.length === 0) return '<tr class="empty-row"><td colspan="4">No integration events.</td></tr>';
  const indent = level === 'Detailed' ? 2 : 0;
  return rows
    .map((e) => {
      const shown = JSON.stringify(eventDataForDisplay(e, level), null, indent);
      return `<tr><td>${esc(e.time)}</td><td>${esc(e.source)}</td><td>${esc(e.type)}</td><td><pre class="event-data">${esc(shown)}</pre></td></tr>`;
    })
    .join('');
}

/** The row that says how many events the page missed (it fell behind the host's log), or ''. */
export function missedEventsRow(missed) {
  if (!(missed > 0)) return '';
  return `<tr class="missed-row"><td colspan="4">${esc(`${missed} event(s) missed: the page fell behind and the host no longer held them.`)}</td></tr>`;
}

/** Fills the table with the events the page has read, newest first. */
export function renderIntegrationEvents() {
  const body = $('integrationEventsTable')?.querySelector('tbody');
  if (!body) return;
  body.innerHTML =
    missedEventsRow(state.integrationEventsMissed) +
    integrationEventsHtml(state.integrationEvents, state.settings.network_log_detail, state.integrationIgnoreBefore);
}

/** Hides the events received so far; later ones appear as they come. */
export function clearEventView() {
  state.integrationIgnoreBefore = Date.now();
  state.integrationEvents = [];
  state.integrationEventsMissed = 0;
  state.processedIntegrationEvents = new Set();
  renderIntegrationEvents();
  setStatus(CLEARED_STATUS);
}
