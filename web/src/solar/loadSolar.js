// Where the solar record of an analysis comes from: the operator's manual values, the baseline of a
// page without a host, or the host's endpoint (with its fallback). The record is kept as state.solar.
import { INTEGRATION_ACTIVE } from '../shell/pageMode.js';
import { getDateUTC } from '../shell/analysisTime.js';
import { setStatus } from '../shell/status.js';
import { state } from '../state/state.js';
import { renderSolar } from './renderSolar.js';
import { isManualSolar } from './settingValues.js';
import { manualSolarRecord, offlineSolarRecord } from './solarRecord.js';
import { requestSolarRecord } from './solarRequest.js';

function keep(record) {
  state.solar = record;
  renderSolar();
  return record;
}

/**
 * The solar record for the analysis instant, kept as state.solar and shown. Manual values are taken
 * without a request or a status message; otherwise a held record is returned unless `force`; a page
 * without a host uses its baseline; else the host is asked, and a failure gives the fallback record.
 */
export async function loadSolar(force = false) {
  const instant = getDateUTC();
  if (isManualSolar(state.settings)) return keep(manualSolarRecord(state.settings, instant));
  if (state.solar && !force) return state.solar;
  setStatus('Loading solar and geomagnetic conditions…', true);
  if (!INTEGRATION_ACTIVE) {
    keep(offlineSolarRecord(state.settings, instant));
    setStatus('Offline solar baseline loaded.');
    return state.solar;
  }
  const record = keep(await requestSolarRecord(instant));
  setStatus('Solar conditions loaded.');
  return record;
}
