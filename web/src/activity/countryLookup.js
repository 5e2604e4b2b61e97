// Countries of call signs, from the host's country file (/api/dxcc). Every answer is kept for the life
// of the page, so the views read them synchronously once asked; a batch of new calls is one request.
import { INTEGRATION_ACTIVE } from '../shell/pageMode.js';

const known = new Map(); // call → country record or null (no entity)
const pending = new Map(); // call → promise of the batch that asks for it
let fetchJSON = async (url, init) => {
  const res = await globalThis.fetch(url, init);
  if (!res.ok) throw new Error((await res.text()).trim() || `HTTP ${res.status}`);
  return res.json();
};
// Tests say whether a host serves the page; otherwise the page mode says it (read at each call: it is
// set during start-up, after this module loads).
let hostOverride = null;
const hostServes = () => hostOverride ?? INTEGRATION_ACTIVE;

/** Tests only: the fetch used for the host's replies, and whether a host serves the page. */
export function setCountryFetch(fn, active = true) {
  fetchJSON = fn;
  hostOverride = active;
  known.clear();
  pending.clear();
}

const norm = (call) => String(call ?? '').trim().toUpperCase();

function record(reply) {
  if (!reply || reply.found !== true) return null;
  return {
    entity: String(reply.entity ?? ''),
    prefix: String(reply.prefix ?? ''),
    continent: String(reply.continent ?? ''),
    cq_zone: Number(reply.cq_zone) || 0,
    itu_zone: Number(reply.itu_zone) || 0,
    latitude: Number(reply.latitude),
    longitude: Number(reply.longitude),
    dxcc: reply.dxcc !== false,
  };
}

/** The country of a call already asked for: the record, null for no entity, undefined when not known yet. */
export function knownCountry(call) {
  return known.get(norm(call));
}

/** Largest batch one request carries (the host takes up to 5000). */
const BATCH = 1000;

/**
 * Asks the host for the countries of the calls not known yet (in batches). Resolves when all are known;
 * a failed request leaves its calls unknown (asked again next time). Never rejects.
 */
export async function resolveCountries(calls) {
  if (!hostServes()) return;
  const wanted = [...new Set((calls ?? []).map(norm).filter(Boolean))];
  const fresh = wanted.filter((c) => !known.has(c) && !pending.has(c));
  const waits = wanted.filter((c) => pending.has(c)).map((c) => pending.get(c));
  for (let i = 0; i < fresh.length; i += BATCH) {
    const batch = fresh.slice(i, i + BATCH);
    const ask = fetchJSON('/api/dxcc/bulk', {
      method: 'POST',
      headers: { 'Content-Type': 'application/json' },
      body: JSON.stringify({ calls: batch }),
    })
      .then((reply) => {
        // Without a country file the host answers every call "not found": keep asking later is pointless.
        const results = Array.isArray(reply?.results) ? reply.results : [];
        batch.forEach((call, at) => known.set(call, record(results[at])));
      })
      .catch((err) => console.warn('Country look-up failed:', err))
      .finally(() => batch.forEach((call) => pending.delete(call)));
    batch.forEach((call) => pending.set(call, ask));
    waits.push(ask);
  }
  await Promise.all(waits);
}

/** The country of one call (asking the host when needed): record, or null. */
export async function countryOf(call) {
  const c = norm(call);
  if (!c) return null;
  if (!known.has(c)) await resolveCountries([c]);
  return known.get(c) ?? null;
}
