// What the page last learned about internet reachability. Other parts read
// `lastConnectivityProbeOnline` to colour their own indicators.

/** null while undecided, then true or false after each probe (false on the browser's offline signal). */
export let lastConnectivityProbeOnline = null;
/** Epoch ms at which the last probe started (0 before the first). */
export let lastConnectivityProbeAt = 0;

/** Records the outcome of a probe (true, false or null for undecided). */
export function setProbeOnline(value) {
  lastConnectivityProbeOnline = value === true ? true : value === false ? false : null;
}

/** Records the start of a probe. */
export function markProbeStart(nowMs = Date.now()) {
  lastConnectivityProbeAt = nowMs;
}
