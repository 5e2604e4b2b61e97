// Who else redraws when a location changes: the overview, the report and the views of later features
// register here instead of being called by name, so this feature does not depend on them.

const listeners = [];

/**
 * Registers fn(kind, detail), called after a location change: kind "endpoint" (a location was assigned
 * to an endpoint, detail {which}, before the route is redrawn), "route" (an endpoint or the route
 * geometry changed) or "dx-grid-override" (detail {grid}).
 */
export function addLocationListener(fn) {
  listeners.push(fn);
}

/** Tells every listener about a change; a failing listener is logged and the rest still run. */
export function notifyLocationListeners(kind, detail = {}) {
  for (const fn of listeners) {
    try {
      fn(kind, detail);
    } catch (err) {
      console.warn('Location listener failed:', err);
    }
  }
}
