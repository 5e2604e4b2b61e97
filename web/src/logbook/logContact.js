// The log book's contact record: one shape for whatever a logger, an ADIF record or a callbook calls
// its fields, and the rules for merging a new reading into the contact on screen. Pure functions.
import { bandFromKHz } from '../integrations/bandEdges.js';
import {
  KEY_UNITS, SOURCE_UNITS, normalizeExternalFrequencyKHz, normalizeExternalMode,
} from '../integrations/externalUpdate.js';

/** Text members: [member, accepted keys in order]; the first present, non-blank value wins. */
const TEXT_FIELDS = [
  ['callsign', ['callsign', 'call', 'dx_call', 'dxcall', 'call_sign', 'txtentrycall']],
  ['grid', ['grid', 'gridsquare', 'grid_square', 'dx_grid', 'locator', 'txtentrygrid']],
  ['name', ['name', 'operator_name', 'fname', 'adr_name', 'txtentryname']],
  ['qth', ['qth', 'city', 'location', 'txtentryqth']],
  ['address_city', ['address_city', 'adr_city']],
  ['state', ['state', 'us_state', 'province', 'state_province', 'txtentrystate', 'txtentryprovince']],
  ['country', ['country', 'dx_country', 'adr_country', 'txtentrycountry']],
  ['rst_in', ['rst_in', 'rst_received', 'rstr', 'rst', 'txtentryrstr']],
  ['rst_out', ['rst_out', 'rst_sent', 'rsts', 'txtentryrsts']],
  ['notes', ['notes', 'comment', 'remarks', 'txtentrycomments']],
  ['updated_at', ['updated_at', 'retrieved_at']],
  ['location_source', ['location_source']],
  ['location_accuracy', ['location_accuracy']],
  ['location_confidence', ['location_confidence']],
  ['location_label', ['location_label']],
  ['grid_source', ['grid_source']],
  ['grid_accuracy', ['grid_accuracy']],
];
const UPPER = new Set(['callsign', 'grid']);
const BAND_KEYS = ['band', 'lblband'];
const MODE_KEYS = ['mode', 'tx_mode', 'submode', 'modem', 'modem_name', 'rig_mode', 'lblmode', 'modetest'];
const FREQUENCY_KEYS = ['frequency', 'freq', 'frequency_mhz', 'frequency_hz', 'dial_frequency_hz', 'rxfreq', 'txfreq', 'main_frequency'];

/** Members a callbook fills; while the call is the one it enriched, they stay over the logger's. */
export const ENRICHED_FIELDS = Object.freeze([
  'name', 'qth', 'state', 'country', 'address_city', 'address_country', 'location_label', 'location_accuracy',
  'location_confidence', 'location_source', 'location_warnings', 'retrieved_at',
]);

function present(value) {
  return value !== undefined && value !== null && String(value).trim() !== '';
}

function firstEntry(data, keys) {
  for (const key of keys) {
    if (present(data[key])) return [key, data[key]];
  }
  return null;
}

function coordinate(value) {
  if (!present(value)) return undefined;
  const n = Number(value);
  return Number.isFinite(n) ? n : undefined;
}

/**
 * The contact record of any event data or contact map (keys compared trimmed, in lower case): text
 * members trimmed (call and grid upper-cased, '' when absent), the band without its "m" (else from
 * the frequency), the mode as the mode select names it, the frequency in MHz (0 when none; read in the
 * unit its key or the `source` program names, else by magnitude), and latitude/longitude only when
 * they are numbers.
 */
export function normalizeLogContact(map, source = '') {
  const data = {};
  if (map && typeof map === 'object' && !Array.isArray(map)) {
    for (const [k, v] of Object.entries(map)) data[k.trim().toLowerCase()] = v;
  }
  const out = {};
  for (const [member, keys] of TEXT_FIELDS) {
    const found = firstEntry(data, keys);
    const text = found ? String(found[1]).trim() : '';
    out[member] = UPPER.has(member) ? text.toUpperCase() : text;
  }
  const freq = firstEntry(data, FREQUENCY_KEYS);
  const unit = freq ? SOURCE_UNITS[source]?.[freq[0]] || KEY_UNITS[freq[0]] || '' : '';
  const khz = freq ? normalizeExternalFrequencyKHz(freq[1], unit) : 0;
  out.frequency = khz / 1000;
  const band = firstEntry(data, BAND_KEYS);
  out.band = band ? String(band[1]).trim().replace(/[mM]$/, '').trim() : '';
  if (!out.band) out.band = bandFromKHz(khz);
  const mode = firstEntry(data, MODE_KEYS);
  out.mode = mode ? normalizeExternalMode(mode[1]) : '';
  const latitude = coordinate(firstEntry(data, ['latitude', 'lat'])?.[1]);
  const longitude = coordinate(firstEntry(data, ['longitude', 'lon', 'lng'])?.[1]);
  if (latitude !== undefined && longitude !== undefined) {
    out.latitude = latitude;
    out.longitude = longitude;
  }
  return out;
}

/** True for a value that may overwrite: not empty text, null, missing or the number 0. */
function counts(value) {
  if (value === undefined || value === null || value === 0) return false;
  return !(typeof value === 'string' && value.trim() === '');
}

/** A copy of `base` overwritten by every value of `incoming` that is not empty text, null, missing or 0. */
export function mergeLogContact(base, incoming) {
  const out = { ...(base && typeof base === 'object' ? base : {}) };
  for (const [k, v] of Object.entries(incoming && typeof incoming === 'object' ? incoming : {})) {
    if (counts(v)) out[k] = v;
  }
  return out;
}

/**
 * A live logger reading merged into the contact on screen: {contact, sameCall}. The reading is the
 * same call when it names none or the one on screen. A call other than the one on screen starts a fresh
 * contact, so the previous station's name and place never stick to the new one; for the same call, what a callbook
 * filled (when `enrichedCall` is that call) stays over the logger's values.
 */
export function mergeLoggerLiveContact(current, incoming, enrichedCall = '') {
  const reading = normalizeLogContact(incoming);
  const base = current && typeof current === 'object' ? current : {};
  const call = String(base.callsign ?? '').trim().toUpperCase();
  const sameCall = !reading.callsign || (call !== '' && call === reading.callsign);
  // Another station than the one on screen: nothing of the old contact carries over.
  const contact = mergeLogContact(sameCall || !call ? base : {}, reading);
  if (sameCall && call && call === String(enrichedCall).trim().toUpperCase()) {
    for (const key of ENRICHED_FIELDS) {
      if (counts(base[key])) contact[key] = base[key];
    }
  }
  return { contact, sameCall };
}
