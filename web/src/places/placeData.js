// The offline place database arrives after the page is usable. cities.js (about 24 MB) is not a
// blocking script of the page: it is added once the page has loaded, so the page draws and answers
// grids and coordinates at once, and everything that needs the places waits for one shared promise.
// A script element added any earlier would hold back the page's load event, and with it the moment
// the native window shows the page. The download and compilation start much sooner all the same: the
// page's head preloads the file (index.html), which the browser compiles on a background thread as it
// arrives without holding back the load event, and the script element added here runs that copy. The
// data format is unchanged: the script assigns ORVEX_CITY_DATA, read through cityFields.js.
import { cityRecords } from './cityFields.js';

/** The script that holds the database, beside the page (served by the host or in the offline folder). */
export const PLACE_DATA_SCRIPT = 'cities.js';
/** Badge text while the database is still on its way. */
export const LOADING_PLACES_TEXT = 'Loading offline places…';
/** Performance mark left when the database has arrived (detail: {records}), for measurement. */
export const PLACE_DATA_MARK = 'lumivar-place-data';

let ready = null;
let settled = false;

function mark(records) {
  try {
    performance.mark(PLACE_DATA_MARK, { detail: { records } });
  } catch {
    // Only a measurement aid; engines without mark details simply go without.
  }
}

/**
 * The shared promise of the place database, which resolves (never rejects) when cities.js has run or
 * failed to load; the records are then read with cityRecords(), an empty list when the file was
 * missing or damaged. The script is added to `doc` when `win` has loaded (at once if it has). Without
 * a document (Node), or when the data is already on the page, it resolves at once.
 */
export function loadPlaceDatabase(doc = globalThis.document, win = globalThis) {
  if (ready) return ready;
  if (globalThis.ORVEX_CITY_DATA !== undefined || typeof doc?.createElement !== 'function') {
    settled = true;
    ready = Promise.resolve();
    return ready;
  }
  ready = new Promise((resolve) => {
    const done = () => {
      settled = true;
      const records = cityRecords().length;
      if (records === 0) console.warn(`Offline place database ${PLACE_DATA_SCRIPT} could not be loaded or holds no places.`);
      mark(records);
      resolve();
    };
    const add = () => {
      const script = doc.createElement('script');
      script.src = PLACE_DATA_SCRIPT;
      script.async = true;
      script.addEventListener('load', done, { once: true });
      script.addEventListener('error', done, { once: true });
      (doc.head ?? doc.documentElement).append(script);
    };
    if (doc.readyState === 'complete') add();
    else win.addEventListener('load', add, { once: true });
  });
  return ready;
}

/** The shared promise of the place database (starting the load if nobody has yet). */
export function placeDatabaseReady() {
  return ready ?? loadPlaceDatabase();
}

/** True once the place database has arrived or failed; false while it is loading. */
export function placeDatabaseSettled() {
  return settled;
}

/** Number of places in a database object (default: the page's ORVEX_CITY_DATA); 0 when missing. */
export function offlinePlaceCount(data = globalThis.ORVEX_CITY_DATA) {
  return cityRecords(data).length;
}

/** Text of the offline-place badge for a place count. */
export function offlinePlacesText(count) {
  return count > 0 ? `${count.toLocaleString('en-US')} offline places ready` : 'Offline city data unavailable';
}
