// The analysis scope: every antenna of the library, or the antennas of one chosen name.
import { state } from '../state/state.js';

/** Label of the Calculate button with and without a chosen antenna. */
export const CALCULATE_SELECTED_LABEL = 'Calculate Selected Antenna';
export const CALCULATE_ALL_LABEL = 'Calculate All Antennas';

/** True when some antenna of the library has exactly this name. */
export function antennaNameExists(name, st = state) {
  return Boolean(name) && st.antennas.some((a) => a.name === name);
}

/** The antennas the next calculation rates: those named by the scope, or all when the scope is empty or gone. */
export function selectedAnalysisAntennas(st = state) {
  const scope = st.analysisAntenna;
  if (antennaNameExists(scope, st)) return st.antennas.filter((a) => a.name === scope);
  return st.antennas.slice();
}

/** The Calculate button's label for a workspace's scope. */
export function calculateButtonLabel(st = state) {
  return antennaNameExists(st.analysisAntenna, st) ? CALCULATE_SELECTED_LABEL : CALCULATE_ALL_LABEL;
}

/**
 * Sets the scope to an existing antenna name (anything else means all antennas) and drops the results
 * and seasonal outlook, which no longer match the scope. Returns the status text for the operator.
 */
export function chooseAnalysisAntenna(name, st = state) {
  st.analysisAntenna = antennaNameExists(name, st) ? name : '';
  st.results = [];
  st.seasonal = {};
  return st.analysisAntenna
    ? `Analysis antenna selected: ${st.analysisAntenna}. Run ${CALCULATE_SELECTED_LABEL}.`
    : `Analysis scope set to all antennas. Run ${CALCULATE_ALL_LABEL}.`;
}

/** Clears a scope that names no antenna any more; returns true when it was cleared. */
export function dropStaleScope(st = state) {
  if (st.analysisAntenna && !antennaNameExists(st.analysisAntenna, st)) {
    st.analysisAntenna = '';
    return true;
  }
  return false;
}
