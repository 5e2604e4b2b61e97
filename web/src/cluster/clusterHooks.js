// Where the callbook joins the cluster viewer's "analyse": a look-up of the spotted call and the offline
// fall-back that turns a spot's other details into a position. Until the callbook sets them the viewer
// works with the spot's own grid and coordinates.

let callLookup = null;
let locationFallback = null;

/**
 * Sets the callbook look-up for a spot: async fn(call, {force, preserveExistingGrid, existingGrid})
 * resolving to the applied result (with `committed_grid` or `grid`, and the location members it found)
 * or null. It may assign the Route destination itself.
 */
export function setClusterCallLookup(fn) {
  callLookup = typeof fn === 'function' ? fn : null;
}

/** Sets fn(contact) → the contact completed with a position from its grid, coordinates or place names. */
export function setClusterLocationFallback(fn) {
  locationFallback = typeof fn === 'function' ? fn : null;
}

/** The registered look-up, or null. */
export function clusterCallLookup() {
  return callLookup;
}

/** The registered fall-back, or null. */
export function clusterLocationFallback() {
  return locationFallback;
}
