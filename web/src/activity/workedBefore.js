// Worked before, from the log book: the ADIF file the operator imported and the contacts the station
// programs report as logged. Each heard station is marked a new country, a new band for its country,
// or a call worked before.
import { bandFromKHz } from '../integrations/bandEdges.js';

const upper = (v) => String(v ?? '').trim().toUpperCase();

function adifBand(record) {
  const named = upper(record.BAND).replace(/M$/, '');
  if (named) return named;
  const mhz = Number(record.FREQ);
  return Number.isFinite(mhz) ? bandFromKHz(mhz * 1000) : '';
}

/** Logged contacts {call, band} from ADIF records (upper-case field names) and logged-QSO events. */
export function loggedContacts(adifRecords = [], events = []) {
  const out = [];
  for (const r of Array.isArray(adifRecords) ? adifRecords : []) {
    const call = upper(r?.CALL);
    if (call) out.push({ call, band: adifBand(r) });
  }
  for (const e of Array.isArray(events) ? events : []) {
    if (e?.type !== 'qso_logged') continue;
    const call = upper(e.data?.dx_call ?? e.data?.call);
    const hz = Number(e.data?.tx_frequency_hz ?? e.data?.dial_frequency_hz);
    if (call) out.push({ call, band: Number.isFinite(hz) ? bandFromKHz(hz / 1000) : upper(e.data?.band).replace(/M$/, '') });
  }
  return out;
}

/**
 * The index the marks are read from. `entityOf(call)` gives the entity name of a call, or '' when
 * it is not known.
 */
export function buildWorkedIndex(contacts, entityOf) {
  const calls = new Set();
  const entities = new Set();
  const entityBands = new Set();
  for (const { call, band } of contacts) {
    calls.add(call);
    const entity = entityOf(call);
    if (!entity) continue;
    entities.add(entity);
    if (band) entityBands.add(`${entity}|${band}`);
  }
  return { calls, entities, entityBands };
}

/**
 * "new-country", "new-band", "worked" (this call is in the log) or "" for a heard station of a known
 * entity on a band. A station whose entity is not known gets "worked" or "".
 */
export function workedMark(index, call, entity, band) {
  if (entity && !index.entities.has(entity)) return 'new-country';
  if (entity && band && !index.entityBands.has(`${entity}|${band}`)) return 'new-band';
  return index.calls.has(call) ? 'worked' : '';
}

export const WORKED_LABELS = { 'new-country': 'New country', 'new-band': 'New band', worked: 'Worked', '': '' };
