// The solar record the model runs on: the host's reply, or one made here for manual entry, for a page
// without a host, and for a failed request. Pure: the caller hands in the settings and the instant.
import { num } from '../core/numbers.js';
import { settingNumber } from './settingValues.js';

/** Conservative indices used when nothing better is known: F10.7 in sfu, Kp, Ap. */
export const SOLAR_DEFAULTS = Object.freeze({ f107: 100, kp: 2, ap: 7 });

/** Source text of the record made from the operator's manual values. */
export const MANUAL_SOURCE = 'Manual advanced-options input';
/** Source text of the record made in a page opened from disk. */
export const OFFLINE_SOURCE = 'Offline conservative/manual baseline — no network request made';

/** An instant (Date or epoch ms) as ISO 8601 UTC text with milliseconds; an invalid instant gives now. */
export function isoInstant(instant) {
  const date = new Date(instant instanceof Date ? instant.getTime() : Number(instant));
  return (Number.isNaN(date.getTime()) ? new Date() : date).toISOString();
}

function madeRecord(f107, kp, ap, source, instant) {
  return { f107, kp, ap, source, timestamp: isoInstant(instant), forecast: false };
}

/** The record of the operator's manual values (F10.7 120, Kp 2, Ap 7 when a value is unreadable). */
export function manualSolarRecord(settings, instant) {
  return madeRecord(
    settingNumber(settings, 'manual_f107', 120),
    settingNumber(settings, 'manual_kp', 2),
    settingNumber(settings, 'manual_ap', 7),
    MANUAL_SOURCE,
    instant,
  );
}

/**
 * The record of a page without a host: the manual values, with F10.7 100 when unreadable. An emptied
 * F10.7 field is stored as 0 and gives 0: the operator's entry is taken as it stands.
 */
export function offlineSolarRecord(settings, instant) {
  return madeRecord(
    settingNumber(settings, 'manual_f107', SOLAR_DEFAULTS.f107),
    settingNumber(settings, 'manual_kp', SOLAR_DEFAULTS.kp),
    settingNumber(settings, 'manual_ap', SOLAR_DEFAULTS.ap),
    OFFLINE_SOURCE,
    instant,
  );
}

/**
 * The record used when the host's solar endpoint failed: the conservative defaults, a source text that
 * names the failure, and `fallback`/`error` so the model can tell it from observed data.
 */
export function fallbackSolarRecord(message, instant) {
  const text = String(message ?? '').trim() || 'no reply';
  return {
    ...madeRecord(SOLAR_DEFAULTS.f107, SOLAR_DEFAULTS.kp, SOLAR_DEFAULTS.ap, `NOAA unavailable: ${text}; conservative fallback`, instant),
    fallback: true,
    error: text,
  };
}

function isRecord(v) {
  return v !== null && typeof v === 'object' && !Array.isArray(v);
}

/**
 * The record in a successful reply of the host's solar endpoint, with its indices as numbers. Throws an
 * Error (whose message becomes the fallback's source text) when the reply is not such a record.
 */
export function solarRecordFromReply(body) {
  if (!isRecord(body)) throw new Error('unreadable solar reply');
  const f107 = num(body.f107, NaN);
  const kp = num(body.kp, NaN);
  const ap = num(body.ap, NaN);
  if (![f107, kp, ap].every(Number.isFinite)) throw new Error('solar reply without F10.7, Kp and Ap');
  const record = {
    ...body,
    f107,
    kp,
    ap,
    source: typeof body.source === 'string' ? body.source : '',
    timestamp: typeof body.timestamp === 'string' ? body.timestamp : '',
    forecast: body.forecast === true,
  };
  if (record.ssn !== undefined && !Number.isFinite(num(record.ssn, NaN))) delete record.ssn;
  else if (record.ssn !== undefined) record.ssn = num(record.ssn, NaN);
  return record;
}

function fixed(value, decimals) {
  const n = num(value, NaN);
  return Number.isFinite(n) ? n.toFixed(decimals) : '—';
}

/**
 * Display texts of a record: F10.7 and Ap with 0 decimals, Kp with 1, the sunspot number with 0 ("—"
 * when absent), and the source followed by " — {timestamp}" when the record has a time stamp. Without a
 * record every figure is "—" and the source line is empty.
 */
export function solarFigures(record) {
  if (!record) return { f107: '—', kp: '—', ap: '—', ssn: '—', sourceLine: '' };
  const source = String(record.source ?? '');
  return {
    f107: fixed(record.f107, 0),
    kp: fixed(record.kp, 1),
    ap: fixed(record.ap, 0),
    ssn: record.ssn === undefined || record.ssn === null ? '—' : fixed(record.ssn, 0),
    sourceLine: record.timestamp ? `${source} — ${record.timestamp}` : source,
  };
}
