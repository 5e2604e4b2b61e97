// From a station program's event to an external update: the DX call, its grid, the band and the mode
// the operator is working. Pure functions; applyExternal.js decides what of it reaches the page.
import { BAND_ORDER } from '../core/bands.js';
import { bandFromKHz } from './bandEdges.js';
import { isExternalLoggerKey } from './loggerDefs.js';

const CALL_KEYS = ['dx_call', 'dxcall', 'call', 'callsign', 'call_sign', 'txtentrycall'];
const GRID_KEYS = ['dx_grid', 'dxgrid', 'gridsquare', 'grid', 'grid_square', 'locator', 'txtentrygrid'];
const BAND_KEYS = ['band', 'lblband'];
const MODE_KEYS = ['mode', 'tx_mode', 'submode', 'modem', 'modem_name', 'rig_mode', 'lblmode', 'modetest'];
// Frequency keys in priority order. Keys that name their unit are read in it; the rest by magnitude.
const FREQUENCY_KEYS = ['dial_frequency_hz', 'frequency_hz', 'frequency_mhz', 'frequency', 'freq', 'rxfreq', 'txfreq', 'main_frequency'];
export const KEY_UNITS = { dial_frequency_hz: 'hz', frequency_hz: 'hz', frequency_mhz: 'mhz' };
// Sources whose unit-less frequency key is known: FLDigi reports the rig frequency in hertz.
export const SOURCE_UNITS = { fldigi: { frequency: 'hz' } };

const DIGITAL = /FT8|FT4|JT65|JT9|RTTY|PSK|JS8|MFSK|DATA|DIGI|VARA|OLIVIA|PACKET/;

/**
 * A frequency in kHz from a value in `unit` ("hz", "khz", "mhz"); without a unit, by magnitude: above
 * 10,000,000 hertz, from 100,000 tens of hertz (N1MM+), from 1000 kHz, up to 100 MHz, else as is.
 * Characters other than digits, ".", "+" and "-" are dropped first; no usable number gives 0.
 */
export function normalizeExternalFrequencyKHz(value, unit = '') {
  const n = Number(String(value ?? '').replace(/[^0-9.+-]/g, ''));
  if (!Number.isFinite(n) || n <= 0) return 0;
  if (unit === 'hz') return n / 1000;
  if (unit === 'khz') return n;
  if (unit === 'mhz') return n * 1000;
  if (n > 10000000) return n / 1000;
  if (n >= 100000) return n / 100;
  if (n >= 1000) return n;
  if (n <= 100) return n * 1000;
  return n;
}

/** "Digital weak-signal", "CW", "FM", "AM", "SSB" or '' for a mode text as loggers write it. */
export function normalizeExternalMode(value) {
  const m = String(value ?? '').trim().toUpperCase();
  if (!m) return '';
  if (DIGITAL.test(m)) return 'Digital weak-signal';
  if (/\bCW\b/.test(m)) return 'CW';
  if (/\bFM\b/.test(m)) return 'FM';
  if (/\bAM\b/.test(m)) return 'AM';
  if (/SSB|USB|LSB|PHONE/.test(m)) return 'SSB';
  return '';
}

/** A copy of an object with every key lower-cased (not trimmed); {} for anything else. */
export function objectLowerKeys(obj) {
  const out = {};
  if (!obj || typeof obj !== 'object' || Array.isArray(obj)) return out;
  for (const [k, v] of Object.entries(obj)) out[k.toLowerCase()] = v;
  return out;
}

/** An event's data with lower-case keys; for generic UDP, a JSON object in `text` is merged over it. */
export function normalizedExternalData(event) {
  const data = objectLowerKeys(event?.data);
  if (event?.source === 'generic_udp' && typeof data.text === 'string') {
    try {
      const inner = JSON.parse(data.text);
      if (inner && typeof inner === 'object' && !Array.isArray(inner)) Object.assign(data, objectLowerKeys(inner));
    } catch {
      // plain text, not JSON
    }
  }
  return data;
}

function usable(value) {
  return value !== undefined && value !== null && String(value).trim() !== '';
}

/** [key, value] of the first listed key whose value is present, not null and not blank; else null. */
export function firstExternalEntry(data, keys) {
  for (const key of keys) {
    if (usable(data?.[key])) return [key, data[key]];
  }
  return null;
}

/** The value of the first listed key that is present, not null and not blank; else undefined. */
export function firstExternalValue(data, keys) {
  return firstExternalEntry(data, keys)?.[1];
}

function upperText(value) {
  return usable(value) ? String(value).trim().toUpperCase() : '';
}

/** The band a band text names ("20m" → "20"), or ''. */
function bandText(value) {
  if (!usable(value)) return '';
  return String(value).replace(/[mM]$/, '').trim();
}

/**
 * The external update an event carries: {source, call, grid, band, mode, frequency_khz, event}, or
 * null when the event is not from a station program or names none of call, grid, band and mode.
 * A band is one of BAND_ORDER or ''. When the frequency lies in a band, that band wins over a band
 * text that names another or none (N1MM+ writes its band in MHz: "10" is 30 m there).
 */
export function extractExternalUpdate(event) {
  const source = String(event?.source ?? '');
  if (!isExternalLoggerKey(source)) return null;
  if (source === 'adif_watch' && event.type !== 'record') return null;
  const data = normalizedExternalData(event);
  const call = upperText(firstExternalValue(data, CALL_KEYS));
  const grid = upperText(firstExternalValue(data, GRID_KEYS));
  const freqEntry = firstExternalEntry(data, FREQUENCY_KEYS);
  const unit = freqEntry ? SOURCE_UNITS[source]?.[freqEntry[0]] || KEY_UNITS[freqEntry[0]] || '' : '';
  const frequencyKHz = freqEntry ? normalizeExternalFrequencyKHz(freqEntry[1], unit) : 0;
  const named = bandText(firstExternalValue(data, BAND_KEYS));
  const fromFrequency = bandFromKHz(frequencyKHz);
  let band = named || fromFrequency;
  if (fromFrequency && band !== fromFrequency) band = fromFrequency;
  const mode = normalizeExternalMode(firstExternalValue(data, MODE_KEYS));
  if (!call && !grid && !band && !mode) return null;
  return { source, call, grid, band: BAND_ORDER.includes(band) ? band : '', mode, frequency_khz: frequencyKHz, event };
}

/** The fields the operator lets station programs fill, from the setting `logger_autofill_fields`. */
export function externalFieldsAllowed(setting) {
  if (setting === 'None') return [];
  if (setting === 'Call and grid only') return ['call', 'grid'];
  if (setting === 'Band and mode only') return ['band', 'mode'];
  return ['call', 'grid', 'band', 'mode'];
}

/** The confirmation text for replacing a field's current value with an incoming one. */
export function replaceQuestion(label, current, incoming) {
  return `${label} currently contains "${current}". Replace it with ${incoming} from the logger?`;
}

/**
 * Whether an incoming value may replace the current one under a priority ("Ask before replacing",
 * "Fill blanks only", "Prefer logger data", "Manual inputs only"); `ask(text)` answers the question
 * "Ask before replacing" puts to the operator.
 */
export function mayReplaceExternal(label, current, incoming, priority, ask) {
  if (!usable(incoming)) return false;
  if (priority === 'Manual inputs only') return false;
  const now = String(current ?? '').trim();
  if (!now) return true;
  if (now.toUpperCase() === String(incoming).trim().toUpperCase()) return false;
  if (priority === 'Fill blanks only') return false;
  if (priority === 'Prefer logger data') return true;
  return Boolean(ask(replaceQuestion(label, now, incoming)));
}
