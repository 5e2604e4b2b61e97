// Asking the host for the solar record of an instant. Every failure (no reply, an error reply, a reply
// that is not a record) becomes the conservative fallback record, so an analysis never stops here.
import { fallbackSolarRecord, isoInstant, solarRecordFromReply } from './solarRecord.js';

/**
 * Longest wait for the host's answer, ms. The host makes up to five NOAA requests of at most 15 s each
 * one after the other; past that, something is stuck and the fallback serves the operator better.
 */
export const SOLAR_REQUEST_TIMEOUT_MS = 90000;

/** The text an error reply carries, trimmed, else "HTTP {status}". */
async function replyMessage(res) {
  let text = '';
  try {
    text = (await res.text()).trim();
  } catch {
    // the body could not be read; the status alone names the failure
  }
  return text || `HTTP ${res.status}`;
}

function failureMessage(err) {
  if (err?.name === 'TimeoutError' || err?.name === 'AbortError') {
    return `no reply within ${Math.round(SOLAR_REQUEST_TIMEOUT_MS / 1000)} s`;
  }
  return String(err?.message || err || 'request failed');
}

/**
 * The host's solar record for an instant (Date or epoch ms): GET /api/solar?date={ISO 8601 UTC}. Never
 * throws: any failure gives the fallback record naming it. `fetchFn` and `timeoutMs` are for tests.
 */
export async function requestSolarRecord(instant, { fetchFn = globalThis.fetch, timeoutMs = SOLAR_REQUEST_TIMEOUT_MS } = {}) {
  const url = `/api/solar?date=${encodeURIComponent(isoInstant(instant))}`;
  try {
    const res = await fetchFn(url, { cache: 'no-store', signal: AbortSignal.timeout(timeoutMs) });
    if (!res.ok) throw new Error(await replyMessage(res));
    let body;
    try {
      body = JSON.parse(await res.text());
    } catch {
      throw new Error('unreadable solar reply');
    }
    return solarRecordFromReply(body);
  } catch (err) {
    return fallbackSolarRecord(failureMessage(err), instant);
  }
}
