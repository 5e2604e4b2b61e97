// The host's online place-name lookup, asked only when the offline database found nothing and the
// page was served by a host.
import { coordinateNumber } from '../geo/maidenhead.js';

/** Longest wait for the host (ms); the host itself gives the outside service 15 s. */
const GEOCODE_TIMEOUT_MS = 20000;
/** Longest reply text shown to the operator (characters). */
const MAX_MESSAGE = 300;

/**
 * Asks the host's geocoder for a place text. Resolves to a location record (source "Online place-name
 * lookup"), or null when the reply is unreadable or there is no host to ask. Every failing reply
 * rejects with its text: "Location not found" (404), the disabled lookup (403), a failed service (502).
 */
export async function geocodeOnline(text, fetchFn = globalThis.fetch) {
  if (typeof fetchFn !== 'function') return null;
  let reply;
  try {
    const signal = AbortSignal.timeout?.(GEOCODE_TIMEOUT_MS);
    reply = await fetchFn(`/api/geocode?q=${encodeURIComponent(text)}`, { signal, headers: { Accept: 'application/json' } });
  } catch (err) {
    if (err?.name === 'TimeoutError') throw new Error('Online place-name lookup did not answer.', { cause: err });
    return null;
  }
  if (!reply.ok) {
    const body = (await reply.text().catch(() => '')).trim().slice(0, MAX_MESSAGE);
    throw new Error(body || `Online place-name lookup failed (HTTP ${reply.status}).`);
  }
  let data;
  try {
    data = await reply.json();
  } catch {
    return null;
  }
  const latitude = coordinateNumber(data?.latitude, -90, 90);
  const longitude = coordinateNumber(data?.longitude, -180, 180);
  if (Number.isNaN(latitude) || Number.isNaN(longitude)) return null;
  const label = typeof data.label === 'string' && data.label.trim() ? data.label.trim() : String(text);
  return {
    label,
    latitude,
    longitude,
    grid: typeof data.grid === 'string' ? data.grid : '',
    source: 'Online place-name lookup',
    datum: 'WGS 84',
  };
}
