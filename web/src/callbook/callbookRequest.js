// Asking the host's callbook endpoint, with the page's short-lived cache of replies and one request at
// a time per service and call.
import { hostJSON } from '../connectivity/hostRequest.js';
import { INTEGRATION_ACTIVE } from '../shell/pageMode.js';
import { state } from '../state/state.js';
import { validCallsign } from './callsign.js';

/** How long a reply is reused (ms): 15 minutes. */
export const CALLBOOK_CACHE_MS = 15 * 60 * 1000;
/** Longest wait for the host (ms): an automatic lookup may try two services, each with a login. */
const LOOKUP_TIMEOUT_MS = 120000;

export const NOT_SERVED_MESSAGE = 'Callbook lookup requires Integration or LAN Mode.';
export const INVALID_CALL_MESSAGE = 'Enter a valid amateur callsign.';

/**
 * The host's lookup reply for a call (trimmed, upper case) through `service` ("auto", "qrz",
 * "hamqth"). A reply younger than 15 minutes is reused unless `fresh` (an operator's request, which
 * also passes the host's automatic-lookup switch); a request already in flight for the same service
 * and call is shared. Rejects with the host's message, or when the page has no host or the call is
 * not valid.
 */
export async function requestCallbook(callText, service = 'auto', fresh = false, { nowFn = Date.now, fetchFn } = {}) {
  const call = String(callText ?? '').trim().toUpperCase();
  if (!INTEGRATION_ACTIVE) throw new Error(NOT_SERVED_MESSAGE);
  if (!validCallsign(call)) throw new Error(INVALID_CALL_MESSAGE);
  const key = `${service}:${call}`;
  if (!fresh) {
    const held = state.callbookCache.get(key);
    if (held && nowFn() - held.time < CALLBOOK_CACHE_MS) return held.reply;
  }
  // A request in flight is shared when it is as fresh as this one needs.
  const pending = state.callbookPending.get(key);
  if (pending && (pending.fresh || !fresh)) return pending.promise;

  const query = `service=${encodeURIComponent(service)}&call=${encodeURIComponent(call)}${fresh ? '&fresh=1' : ''}`;
  const entry = { fresh };
  entry.promise = (async () => {
    try {
      const reply = await hostJSON(`/api/callbook?${query}`, { timeoutMs: LOOKUP_TIMEOUT_MS, ...(fetchFn ? { fetchFn } : {}) });
      state.callbookCache.set(key, { reply, time: nowFn() });
      return reply;
    } finally {
      if (state.callbookPending.get(key) === entry) state.callbookPending.delete(key);
    }
  })();
  state.callbookPending.set(key, entry);
  return entry.promise;
}
