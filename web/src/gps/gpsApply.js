// Moving "Your QTH" to the GPS fix, and back: the home station is kept aside on the first move of a
// portable session, the lock stops automatic moves, and restoring brings the kept home back.
import { $, setFieldValue } from '../core/dom.js';
import { assignLocation } from '../places/assignLocation.js';
import { renderResolvedLocation } from '../places/resolvedLine.js';
import { updateRouteGeometry } from '../places/routeSummary.js';
import { INTEGRATION_ACTIVE } from '../shell/pageMode.js';
import { setStatus } from '../shell/status.js';
import { state } from '../state/state.js';
import { saveState } from '../state/workspace.js';
import {
  GPS_MIN_MOVE_MILES, GPS_RECALC_INTERVAL_MS, gpsFixIsNews, gpsFixKey, gpsFixUsable, gpsHomeRecord, gpsMoveMiles,
} from './gpsFix.js';

let redraw = () => {};
let recalculate = async () => {};

/** Sets what redraws the panel after a change here, and what recalculates everything (the analysis). */
export function setGPSApplyHooks({ onChange, recalculateAll }) {
  if (onChange) redraw = onChange;
  if (recalculateAll) recalculate = recalculateAll;
}

/**
 * Makes the current fix the home location. Without force only a usable fix that moved (see
 * gpsFixIsNews) is applied, and not while the position is locked. Returns true when applied.
 */
export function applyGPSFix(force = false) {
  const fix = state.gpsStatus?.fix;
  if (!gpsFixUsable(fix)) {
    if (force) window.alert('Wait for a fresh valid GPS fix before applying it.');
    return false;
  }
  if (state.gpsPositionLocked && !force) return false;
  const home = state.origin;
  if (!gpsFixIsNews(fix, home, state.gpsLastAppliedFixKey, force)) return false;
  const moved = gpsMoveMiles(home, fix);
  if (!state.gpsPortableActive) {
    state.gpsHomeSnapshot = { origin: home ? { ...home } : null, originInput: String($('originInput')?.value ?? '') };
    state.gpsPortableActive = true;
  }
  state.gpsLastAppliedFixKey = gpsFixKey(fix);
  assignLocation('origin', gpsHomeRecord(fix, state.gpsStatus?.port, new Date().toISOString()), false);
  setFieldValue('originInput', fix.grid);
  saveState();
  redraw();
  setStatus(`Portable operator QTH applied from GPS: ${fix.grid}.`);

  const autoRecalculate = Boolean($('gpsAutoRecalculate')?.checked);
  const due = Date.now() - state.gpsLastRecalcAt >= GPS_RECALC_INTERVAL_MS;
  if (autoRecalculate && state.results.length > 0 && due && moved >= GPS_MIN_MOVE_MILES) {
    state.gpsLastRecalcAt = Date.now();
    Promise.resolve()
      .then(() => recalculate())
      .catch(() => {});
  }
  return true;
}

/** After every status: in an integration mode, with auto-apply ticked and no lock, offers the fix. */
export function maybeApplyGPSFix() {
  if (!INTEGRATION_ACTIVE || state.gpsPositionLocked || !$('gpsAutoApply')?.checked) return false;
  return applyGPSFix(false);
}

/** Flips the position lock. */
export function toggleGPSPositionLock() {
  state.gpsPositionLocked = !state.gpsPositionLocked;
  redraw();
  saveState();
  setStatus(
    state.gpsPositionLocked
      ? 'Portable GPS position locked.'
      : 'Portable GPS position unlocked; fresh automatic fixes may move Your QTH.',
  );
}

/** Ends the portable session: the kept home station comes back and GPS movement is locked. */
export function restoreHomeQTH() {
  const home = state.gpsHomeSnapshot;
  if (!home) {
    window.alert('No protected home QTH snapshot is available.');
    return false;
  }
  state.gpsPortableActive = false;
  state.gpsPositionLocked = true;
  state.gpsLastAppliedFixKey = '';
  state.origin = home.origin ?? null;
  setFieldValue('originInput', home.originInput || home.origin?.grid || home.origin?.label || '');
  state.gpsHomeSnapshot = null;
  renderResolvedLocation('origin');
  updateRouteGeometry();
  saveState();
  redraw();
  setStatus('Saved home QTH restored and GPS movement locked.');
  return true;
}
