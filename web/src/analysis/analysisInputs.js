// What a calculation reads from the workspace, and the status texts it shows, kept apart from the page
// flow in calculateAll.js so they can be checked without a page.
import { antennaNameExists } from '../antennas/analysisScope.js';
import { effectiveDxAntennaForBand } from '../antennas/dxSetups.js';
import { state } from '../state/state.js';

/** Alert of a calculation on a resolved route with no station antenna in scope. */
export const NO_ANTENNA_ALERT =
  'Route resolved. No station antennas are configured for band analysis. Add or import an antenna, then calculate again.';
/** Status after that alert. */
export const NO_ANTENNA_STATUS = 'Route resolved; add a station antenna for analysis.';
/** First line of the alert of a calculation that could not be completed; the failure's message follows. */
export const FAILURE_ALERT_HEADING = 'Calculation could not be completed:';
/** Status after a failed calculation. */
export const FAILURE_STATUS = 'Calculation failed.';

/** The name of the one antenna the analysis is limited to, or '' when every antenna is analysed. */
export function analysisScopeName(st = state) {
  return antennaNameExists(st.analysisAntenna, st) ? st.analysisAntenna : '';
}

/** Busy status while a calculation resolves the route and runs (ends in one ellipsis character). */
export function calculatingStatus(scopeName) {
  return scopeName
    ? `Resolving route and calculating ${scopeName}…`
    : 'Resolving route and calculating every compatible antenna…';
}

/** Status after a calculation that produced `count` results. */
export function calculatedStatus(count, scopeName) {
  return scopeName
    ? `Calculated ${count} antenna/band/path possibilities for ${scopeName}.`
    : `Calculated ${count} antenna/band/path possibilities.`;
}

/** Alert text of a failed calculation: the heading, a blank line and the failure's message. */
export function failureAlert(err) {
  const message = String(err?.message ?? err ?? '').trim() || 'Unknown error.';
  return `${FAILURE_ALERT_HEADING}\n\n${message}`;
}

/**
 * The model's `inputs` for the workspace's route and the given station antennas: both endpoints, the
 * settings, the far station's antenna per band (by the DX antenna source setting) and the terrain profile.
 */
export function modelInputs(antennas, st = state) {
  return {
    origin: st.origin,
    destination: st.destination,
    antennas,
    settings: st.settings,
    dxAntennaForBand: (band) => effectiveDxAntennaForBand(band, st),
    terrainProfile: st.terrainProfile,
  };
}
