// The host's live status: /api/status, asked every 5 seconds while a host serves the page. Each reply
// is stored and handed to the views that follow it. Events do not come from here: the event stream
// (eventStream.js) reads every one of them from its cursor as it happens.
import { INTEGRATION_ACTIVE } from '../shell/pageMode.js';
import { setStatus } from '../shell/status.js';
import { state } from '../state/state.js';
import { emitStatus } from '../state/statusEvents.js';
import { processExternalIntegrationEvents } from './applyExternal.js';
import { renderIntegrationEvents } from './eventsTable.js';
import { startEventStream } from './eventStream.js';
import { runStatusListeners } from './integrationHooks.js';

/** Interval of the status poll, ms. */
export const STATUS_POLL_MS = 5000;
/** A status request that has not answered by then has failed. */
const STATUS_TIMEOUT_MS = 15000;

let pollTimer = null;
let fetchStatus = (url, init) => globalThis.fetch(url, init);

/** Tests only: replaces the fetch the poll uses. */
export function setStatusFetch(fn) {
  fetchStatus = fn;
}

/**
 * Asks the host for its status and brings every integration view up to date. Does nothing on a
 * page without a host. Shows "Integration status refreshed." unless `silent`; a failure shows
 * "Integration status unavailable." unless `silent`. Resolves to the reply, or null.
 */
export async function refreshIntegrationStatus(silent = false) {
  if (!INTEGRATION_ACTIVE) return null;
  let status;
  try {
    const res = await fetchStatus('/api/status', { cache: 'no-store', signal: AbortSignal.timeout(STATUS_TIMEOUT_MS) });
    if (!res.ok) throw new Error(`HTTP ${res.status}`);
    status = await res.json();
    if (!status || typeof status !== 'object') throw new Error('unreadable status');
  } catch (err) {
    if (!silent) setStatus('Integration status unavailable.');
    console.warn('Integration status failed:', err);
    return null;
  }
  state.integrationStatus = status;
  await runStatusListeners(status, false);
  // Events without a sequence number come from a host without the event stream: the reply's window is
  // then the page's only view of them, as it was before the stream.
  const events = Array.isArray(status.events) ? status.events : [];
  if (events.length > 0 && events.every((e) => !Number.isFinite(e?.seq))) {
    state.integrationEvents = events;
    await processExternalIntegrationEvents(events);
    renderIntegrationEvents();
  }
  await runStatusListeners(status, true);
  emitStatus();
  if (!silent) setStatus('Integration status refreshed.');
  return status;
}

/**
 * Starts the 5-second status poll once (later calls do nothing): a silent refresh now, then one every
 * STATUS_POLL_MS for the life of the page. Only for a page a host serves; returns true when polling.
 */
export function startIntegrationStatusPoll() {
  if (!INTEGRATION_ACTIVE) return false;
  if (pollTimer !== null) return true;
  let running = false;
  const tick = async () => {
    // A slow reply (a recalculation or a dialog waiting on the operator) is not overtaken by the
    // next one; the events it brought are processed once either way.
    if (running) return;
    running = true;
    try {
      await refreshIntegrationStatus(true);
    } finally {
      running = false;
    }
  };
  pollTimer = setInterval(tick, STATUS_POLL_MS);
  tick();
  startEventStream();
  return true;
}
