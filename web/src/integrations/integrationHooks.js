// Where the rest of the page plugs into the status poll: views that follow each reply, features that
// take events of one source (the cluster viewer's spots, the GPS panel's fixes), the log book's share
// of an external update, and the callbook's look-up of a new DX call. Listeners run in the order they
// registered; one that fails is logged and the others still run.

const statusBefore = [];
const statusAfter = [];
const bySource = new Map();
const updateListeners = [];
let callLookup = null;

function add(list, fn) {
  list.push(fn);
  return () => {
    const at = list.indexOf(fn);
    if (at >= 0) list.splice(at, 1);
  };
}

async function runAll(list, what, ...args) {
  for (const fn of [...list]) {
    try {
      await fn(...args);
    } catch (err) {
      console.error(`Integration ${what} listener failed:`, err);
    }
  }
}

/**
 * Registers fn(status) for every status reply. `after: false` (default) runs before the external
 * updates are processed (network evidence, module table, GPS and shack-network status); `after: true`
 * after them (log book, cluster viewer, overview). Returns a function that removes it.
 */
export function addStatusListener(fn, { after = false } = {}) {
  return add(after ? statusAfter : statusBefore, fn);
}

/** Registers fn(event) for each event of a source ("dxcluster", "gps", …), once per event. */
export function addEventSourceListener(source, fn) {
  if (!bySource.has(source)) bySource.set(source, []);
  return add(bySource.get(source), fn);
}

/** Registers fn(update) for every external update, before and again after it is applied. */
export function addExternalUpdateListener(fn) {
  return add(updateListeners, fn);
}

/** Sets the callbook look-up of a new DX call: async fn(call, {keepGrid, grid}). */
export function setExternalCallLookup(fn) {
  callLookup = typeof fn === 'function' ? fn : null;
}

export function runStatusListeners(status, after) {
  return runAll(after ? statusAfter : statusBefore, 'status', status);
}

export function runEventSourceListeners(event) {
  return runAll(bySource.get(event?.source) ?? [], 'event', event);
}

export function runExternalUpdateListeners(update) {
  return runAll(updateListeners, 'external update', update);
}

/** The registered call look-up, or null. */
export function externalCallLookup() {
  return callLookup;
}
