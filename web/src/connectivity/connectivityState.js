// What the page last learned about internet reachability. Other parts read
// `lastConnectivityProbeOnline` (mirrored as state.connectivityProbeOnline for the live-status views)
// to colour their own indicators.
import { state } from '../state/state.js';
import { emitStatus } from '../state/statusEvents.js';

/** null while undecided, then true or false after each probe (false on the browser's offline signal). */
export let lastConnectivityProbeOnline = null;
/** Epoch ms at which the last probe started (0 before the first). */
export let lastConnectivityProbeAt = 0;

/** Records the outcome of a probe (true, false or null for undecided) and tells the live-status views. */
export function setProbeOnline(value) {
  lastConnectivityProbeOnline = value === true ? true : value === false ? false : null;
  state.connectivityProbeOnline = lastConnectivityProbeOnline;
  emitStatus();
}

/** Records the start of a probe. */
export function markProbeStart(nowMs = Date.now()) {
  lastConnectivityProbeAt = nowMs;
}
