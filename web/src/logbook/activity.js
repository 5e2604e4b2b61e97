// The selected logger's recent events, as the log book lists them: newest first, its own contact
// fields, and the data at the operator's detail level. Every outside text is escaped.
import { $, esc } from '../core/dom.js';
import { eventDataForDisplay, eventTimeMs } from '../integrations/eventView.js';
import { setStatus } from '../shell/status.js';
import { state } from '../state/state.js';
import { normalizeLogContact } from './logContact.js';

/** Rows the activity table shows at most. */
export const ACTIVITY_LIMIT = 100;
/** Characters of an event's data shown in its cell; the whole text is its tooltip. */
export const ACTIVITY_DATA_CHARS = 180;
export const NO_ACTIVITY_HTML = '<tr class="empty-row"><td colspan="7">No selected-logger activity.</td></tr>';

/** The events of `source` not before `ignoreBefore` (epoch ms; a time that does not parse counts as now), newest first. */
export function loggerActivity(events, source, ignoreBefore = 0, nowMs = Date.now(), limit = ACTIVITY_LIMIT) {
  return (Array.isArray(events) ? events : [])
    .filter((e) => e?.source === source)
    .filter((e) => {
      const t = eventTimeMs(e);
      return (Number.isNaN(t) ? nowMs : t) >= ignoreBefore;
    })
    .slice(-limit)
    .reverse();
}

/** The table body's HTML for activity rows. */
export function activityHtml(rows, level) {
  if (rows.length === 0) return NO_ACTIVITY_HTML;
  return rows
    .map((e) => {
      const c = normalizeLogContact(e.data, e.source);
      const time = String(e.time ?? '').replace('T', ' ').replace('Z', '');
      const data = JSON.stringify(eventDataForDisplay(e, level));
      const cut = data.length > ACTIVITY_DATA_CHARS ? `${data.slice(0, ACTIVITY_DATA_CHARS)}…` : data;
      const cells = [time, e.type, c.callsign, c.grid, c.band ? `${c.band} m` : '', c.mode].map((v) => esc(v || '—'));
      return `<tr>${cells.map((v) => `<td>${v}</td>`).join('')}<td title="${esc(data)}"><pre class="event-data">${esc(cut)}</pre></td></tr>`;
    })
    .join('');
}

/** Redraws the activity table from the last poll's events. */
export function renderLogBookActivity() {
  const body = $('logBookActivityTable')?.querySelector('tbody');
  if (!body) return;
  const rows = loggerActivity(state.integrationEvents, state.activeLogger, state.loggerActivityIgnoreBefore);
  body.innerHTML = activityHtml(rows, state.settings.network_log_detail);
}

/** Hides the activity received so far. */
export function clearLogBookActivity() {
  state.loggerActivityIgnoreBefore = Date.now();
  renderLogBookActivity();
  setStatus('Selected logger activity view cleared.');
}
