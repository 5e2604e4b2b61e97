// Where the solar record of an analysis comes from: the operator's manual values, the baseline of a
// page without a host, or the host's endpoint (with its fallback). The record is kept as state.solar.
// NOAA values, once received, are kept when a later refresh fails: made-up baseline figures must not
// replace measured ones without a word.
import { INTEGRATION_ACTIVE } from '../shell/pageMode.js';
import { getDateUTC } from '../shell/analysisTime.js';
import { setStatus } from '../shell/status.js';
import { state } from '../state/state.js';
import { renderSolar } from './renderSolar.js';
import { isManualSolar } from './settingValues.js';
import { manualSolarRecord, offlineSolarRecord } from './solarRecord.js';
import { holdsNOAAData, solarOrigin, solarProvenance } from './solarProvenance.js';
import { requestSolarRecord } from './solarRequest.js';

/** The last record that held NOAA figures, kept for a refresh that fails. */
let lastNOAA = null;
/** When the host was last asked, epoch ms (0: never). */
let lastRequestAt = 0;

/** When the host was last asked for solar data, epoch ms (0: never). */
export function lastSolarRequestMs() {
  return lastRequestAt;
}

function keep(record) {
  state.solar = record;
  renderSolar();
  return record;
}

/** The record to keep for a reply: a baseline reply falls back to the last NOAA values, marked. */
export function recordAfterRefresh(reply, previous) {
  if (holdsNOAAData(reply)) return reply;
  if (solarOrigin(reply) !== 'baseline' || !holdsNOAAData(previous)) return reply;
  return { ...previous, refreshError: String(reply.error ?? '').trim() || 'no NOAA data' };
}

/** The status line after a load: where the values came from, never "loaded" for made-up ones. */
export function solarStatusText(record, nowMs = Date.now()) {
  const p = solarProvenance(record, nowMs);
  const origin = solarOrigin(record);
  if (record?.refreshError) return `NOAA refresh failed: ${record.refreshError}. Keeping the values of ${p.label} (${p.age || 'age unknown'}).`;
  if (origin === 'baseline') {
    const why = p.warning ? ` (${p.warning})` : '';
    return `No NOAA data${why}: using the baseline F10.7 100, Kp 2, Ap 7.`;
  }
  if (origin === 'partial') return `Solar conditions from ${p.label}, ${p.warning}.`;
  return `Solar conditions from ${p.label}.`;
}

/**
 * The solar record for the analysis instant, kept as state.solar and shown. Manual values are taken
 * without a request or a status message; otherwise a held record is returned unless `force`; a page
 * without a host uses its baseline; else the host is asked, and a failure keeps the last NOAA values
 * (or gives the fallback record when there are none). `quiet` leaves the status line and the Calculate
 * button alone (a background refresh).
 */
export async function loadSolar(force = false, { quiet = false } = {}) {
  const instant = getDateUTC();
  if (isManualSolar(state.settings)) return keep(manualSolarRecord(state.settings, instant));
  if (state.solar && !force) return state.solar;
  if (!quiet) setStatus('Loading solar and geomagnetic conditions…', true);
  if (!INTEGRATION_ACTIVE) {
    keep(offlineSolarRecord(state.settings, instant));
    if (!quiet) setStatus('No host: using the baseline solar values (no NOAA data).');
    return state.solar;
  }
  lastRequestAt = Date.now();
  const reply = await requestSolarRecord(instant);
  const record = keep(recordAfterRefresh(reply, lastNOAA ?? state.solar));
  if (holdsNOAAData(reply)) lastNOAA = reply;
  if (!quiet) setStatus(solarStatusText(record));
  return record;
}
