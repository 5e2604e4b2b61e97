// Where a solar record came from and how old it is, in the words the header and the Overview show.
// Values the page made up (the baseline) must never read like measurements, and NOAA values kept
// after a failed refresh must say how old they are. Pure: the caller hands in the clock.
import { MANUAL_SOURCE } from './solarRecord.js';

/** Label of a record that holds no NOAA figure at all. */
export const BASELINE_LABEL = 'baseline — no NOAA data';
/** Label of the operator's own values. */
export const MANUAL_LABEL = 'manual';

/**
 * Epoch ms of a NOAA time stamp. NOAA writes some without a zone ("2025-06-21 15:00:00.000"); those
 * are UTC, never the browser's local time. NaN when the text is not a time.
 */
export function noaaTimeMs(text) {
  let t = String(text ?? '').trim();
  if (!t) return NaN;
  t = t.replace(' ', 'T');
  if (/^\d{4}-\d{2}-\d{2}$/.test(t)) t += 'T00:00:00Z';
  else if (/T\d{2}:\d{2}(:\d{2}(\.\d+)?)?$/.test(t)) t += 'Z';
  return Date.parse(t);
}

/**
 * The kind of a record: "noaa" (observed), "partial" (one NOAA product missing), "forecast", "manual",
 * or "baseline" (defaults only: no host, a failed request, or NOAA unreachable); null without a record.
 */
export function solarOrigin(record) {
  if (!record) return null;
  const source = String(record.source ?? '');
  if (source === MANUAL_SOURCE) return 'manual';
  if (!source.startsWith('NOAA SWPC')) return 'baseline';
  if (record.forecast === true) return 'forecast';
  return record.fallback === true ? 'partial' : 'noaa';
}

/** True when the record carries at least one figure NOAA measured (worth keeping over the baseline). */
export function holdsNOAAData(record) {
  const origin = solarOrigin(record);
  return origin === 'noaa' || origin === 'partial';
}

/** An age in ms as "just now", "12 min old", "3 h 5 min old" or "2 d old". */
export function ageText(ms) {
  if (!Number.isFinite(ms)) return '';
  const minutes = Math.max(0, Math.floor(ms / 60000));
  if (minutes < 1) return 'just now';
  if (minutes < 60) return `${minutes} min old`;
  const hours = Math.floor(minutes / 60);
  if (hours < 48) return minutes % 60 ? `${hours} h ${minutes % 60} min old` : `${hours} h old`;
  return `${Math.floor(hours / 24)} d old`;
}

function hhmm(ms) {
  return new Date(ms).toISOString().slice(11, 16);
}

/**
 * What to say about a record at `nowMs`: {label, age, warning, line}. `label` names the source ("NOAA
 * SWPC 14:00 UTC", "NOAA SWPC forecast for 2025-07-20", "manual", "baseline — no NOAA data"); `age` is the
 * NOAA data's age; `warning` says why fresher data is missing (a failed refresh, a missing product, the
 * failure behind a baseline); `line` joins them for one-line displays.
 */
export function solarProvenance(record, nowMs = Date.now()) {
  const origin = solarOrigin(record);
  if (!origin) return { label: 'Conditions not loaded', age: '', warning: '', line: 'Conditions not loaded' };
  let label = BASELINE_LABEL;
  let age = '';
  let warning = '';
  if (origin === 'manual') label = MANUAL_LABEL;
  else if (origin === 'forecast') label = `NOAA SWPC forecast for ${String(record.timestamp ?? '').slice(0, 10) || 'the analysis day'}`;
  else if (origin === 'baseline') warning = String(record.error ?? '').trim();
  else {
    const at = noaaTimeMs(record.timestamp);
    label = Number.isFinite(at) ? `NOAA SWPC ${hhmm(at)} UTC` : 'NOAA SWPC';
    age = Number.isFinite(at) ? ageText(nowMs - at) : '';
    if (origin === 'partial') warning = `partly baseline (${String(record.error ?? '').trim() || 'a NOAA product was missing'})`;
  }
  if (record.refreshError) warning = `refresh failed (${record.refreshError}); showing the last values received`;
  const line = [label, age, warning].filter(Boolean).join(' · ');
  return { label, age, warning, line };
}
