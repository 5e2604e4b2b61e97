// The host's events as they happen: a cursor read of /api/events that the host holds open until the
// next event arrives, so a decode reaches the page within moments instead of at the next 5-s poll.
// Every event is read exactly once, in order, from the last cursor; after a failure the same cursor
// catches up. Subscribers (onEvents) get each batch; the page's event list keeps the newest ones.
import { INTEGRATION_ACTIVE } from '../shell/pageMode.js';
import { setStatus } from '../shell/status.js';
import { state } from '../state/state.js';

/** Seconds the host may hold a cursor read open while nothing is new. */
export const EVENT_WAIT_S = 20;
/** Events the page keeps in its list (the host's log holds as many). */
export const PAGE_EVENT_LIMIT = 500;
/** Pause after a failed read before the next try, ms (doubling up to RETRY_MAX_MS). */
const RETRY_FIRST_MS = 500;
const RETRY_MAX_MS = 5000;

const subscribers = [];
let fetchEvents = (url, init) => globalThis.fetch(url, init);
let running = false;
let stopRequested = false;

/** What the stream has seen: events taken (in all and per source), gaps between sequence numbers,
 *  events the host's log no longer held when asked (missed), the cursor and the reads made. */
export const eventStreamStats = { received: 0, gaps: 0, missed: 0, cursor: 0, reads: 0, bySource: {} };

/**
 * Registers fn(events, info) for every batch of new events, oldest first; `info.missed` counts events
 * that left the host's log before the page read them. Returns a function that removes it.
 */
export function onEvents(fn) {
  subscribers.push(fn);
  return () => {
    const at = subscribers.indexOf(fn);
    if (at >= 0) subscribers.splice(at, 1);
  };
}

/** Tests only: replaces the fetch the stream uses. */
export function setEventFetch(fn) {
  fetchEvents = fn;
}

/** The text shown when the page fell behind the host's log. */
export function missedEventsText(missed) {
  return `The page fell behind the station's events: ${missed} event(s) were no longer held by the host and were missed.`;
}

/**
 * Takes one reply of /api/events: checks its sequence numbers against the cursor, appends its events
 * to the page's list (newest PAGE_EVENT_LIMIT kept) and hands them to the subscribers. `first` marks
 * the page's first read, whose older events are history rather than a loss.
 */
export async function takeEventPage(reply, first = false) {
  const events = Array.isArray(reply?.events) ? reply.events : [];
  const missed = first ? 0 : Math.max(0, Number(reply?.missed) || 0);
  // Past the events the host no longer held, each event must follow the one before it.
  let expected = first ? null : eventStreamStats.cursor + 1 + missed;
  for (const e of events) {
    const seq = Number(e?.seq);
    if (!Number.isFinite(seq)) continue;
    if (expected !== null && seq !== expected) eventStreamStats.gaps += 1;
    expected = seq + 1;
  }
  // A restarted host starts its numbers again; its next is then below the page's cursor.
  const next = Number(reply?.next);
  if (Number.isFinite(next)) eventStreamStats.cursor = next;
  eventStreamStats.received += events.length;
  for (const e of events) eventStreamStats.bySource[e?.source] = (eventStreamStats.bySource[e?.source] ?? 0) + 1;
  if (missed > 0) {
    eventStreamStats.missed += missed;
    state.integrationEventsMissed = (state.integrationEventsMissed ?? 0) + missed;
    setStatus(missedEventsText(state.integrationEventsMissed));
  }
  if (events.length === 0 && missed === 0) return;
  const list = state.integrationEvents.concat(events);
  state.integrationEvents = list.length > PAGE_EVENT_LIMIT ? list.slice(-PAGE_EVENT_LIMIT) : list;
  for (const fn of [...subscribers]) {
    try {
      await fn(events, { missed, first });
    } catch (err) {
      console.error('Integration event subscriber failed:', err);
    }
  }
}

async function readOnce(wait) {
  const url = `/api/events?after=${eventStreamStats.cursor}&wait=${wait}`;
  const res = await fetchEvents(url, { cache: 'no-store', signal: AbortSignal.timeout((wait + 15) * 1000) });
  if (!res.ok) throw new Error(`HTTP ${res.status}`);
  const reply = await res.json();
  if (!reply || typeof reply !== 'object') throw new Error('unreadable events');
  eventStreamStats.reads += 1;
  return reply;
}

// The reader in a worker of its own: it goes on reading while the page's thread draws or calculates,
// so a busy page never falls behind the host's log; the page takes the batches in order as it can.
// It runs the same held reads, from the same cursor, and reports each reply or failure.
const WORKER_SOURCE = `
let stopped = false;
onmessage = (m) => { if (m.data?.stop) stopped = true; else read(m.data); };
async function read({ origin, cursor, wait, retryFirst, retryMax }) {
  let first = true;
  let retry = retryFirst;
  while (!stopped) {
    try {
      const url = origin + '/api/events?after=' + cursor + '&wait=' + (first ? 0 : wait);
      const res = await fetch(url, { cache: 'no-store', credentials: 'same-origin', signal: AbortSignal.timeout((wait + 15) * 1000) });
      if (!res.ok) throw new Error('HTTP ' + res.status);
      const reply = await res.json();
      if (!reply || typeof reply !== 'object') throw new Error('unreadable events');
      if (Number.isFinite(reply.next)) cursor = reply.next;
      postMessage({ reply, first });
      first = false;
      retry = retryFirst;
    } catch (err) {
      postMessage({ error: String(err?.message ?? err) });
      await new Promise((resolve) => setTimeout(resolve, retry));
      retry = Math.min(retryMax, retry * 2);
    }
  }
}
`;

let worker = null;

function startWorker(wait) {
  if (typeof Worker !== 'function' || typeof Blob !== 'function' || typeof URL?.createObjectURL !== 'function') return false;
  try {
    const url = URL.createObjectURL(new Blob([WORKER_SOURCE], { type: 'text/javascript' }));
    worker = new Worker(url);
    URL.revokeObjectURL(url);
  } catch (err) {
    console.warn('Event reader worker unavailable; reading on the page:', err);
    worker = null;
    return false;
  }
  let queue = Promise.resolve();
  worker.onmessage = ({ data }) => {
    if (data?.error) {
      console.warn('Integration event read failed:', data.error);
      return;
    }
    eventStreamStats.reads += 1;
    queue = queue.then(() => takeEventPage(data.reply, data.first)).catch((err) => console.error('Integration events failed:', err));
  };
  worker.postMessage({ origin: location.origin, cursor: eventStreamStats.cursor, wait, retryFirst: RETRY_FIRST_MS, retryMax: RETRY_MAX_MS });
  return true;
}

/**
 * Starts reading the host's events once (later calls do nothing): the whole log first, then one held
 * read after another, in a worker when the browser offers one, else on the page. Only for a page a
 * host serves; resolves once the reads are under way (on the page: when the stream stops).
 */
export async function startEventStream({ wait = EVENT_WAIT_S, inWorker = true } = {}) {
  if (!INTEGRATION_ACTIVE || running) return;
  running = true;
  stopRequested = false;
  // Browser tests and the latency benchmark read the counters from outside the bundle.
  globalThis.__lumivarEvents = eventStreamStats;
  if (inWorker && startWorker(wait)) return;
  let first = true;
  let retry = RETRY_FIRST_MS;
  while (!stopRequested) {
    try {
      const reply = await readOnce(first ? 0 : wait);
      await takeEventPage(reply, first);
      first = false;
      retry = RETRY_FIRST_MS;
    } catch (err) {
      console.warn('Integration event read failed:', err);
      await new Promise((resolve) => setTimeout(resolve, retry));
      retry = Math.min(RETRY_MAX_MS, retry * 2);
    }
  }
  running = false;
}

/** Ends the stream after its current read. */
export function stopEventStream() {
  stopRequested = true;
  if (worker) {
    worker.postMessage({ stop: true });
    worker.terminate();
    worker = null;
    running = false;
  }
}
