// The offline place database arrives after the page is usable: places.bin (placeFormat.js) is read as
// bytes, never compiled as script, and decoded into the records the search uses; everything that needs
// the places waits for one shared promise. Served by the host, the page's head has already asked for
// the file (index.html), so the download runs beside the page's own start-up. Opened from disk, where
// a browser refuses to fetch a file, the offline folder holds the same bytes in places.js, a script
// that assigns them base64-encoded to ORVEX_PLACE_BYTES; it is added once the page has loaded so that
// it holds back neither the page nor its load event.
import { cityRecords } from './cityFields.js';
import { decodePlaceDatabase } from './placeFormat.js';

/** The database file beside the page, as served by the host. */
export const PLACE_DATA_FILE = 'places.bin';
/** The same bytes as a script, for a page opened from disk. */
export const PLACE_DATA_SCRIPT = 'places.js';
/** Badge text while the database is still on its way. */
export const LOADING_PLACES_TEXT = 'Loading offline places…';
/** Performance mark left when the database has arrived (detail: {records}), for measurement. */
export const PLACE_DATA_MARK = 'lumivar-place-data';

let ready = null;
let settled = false;
// The file's bytes, kept after decoding for whoever builds the search index from them (once).
let fileBytes = null;

function mark(records) {
  try {
    performance.mark(PLACE_DATA_MARK, { detail: { records } });
  } catch {
    // Only a measurement aid; engines without mark details simply go without.
  }
}

/** Base64 text → bytes (the engine's own decoder where it has one). */
export function base64Bytes(text) {
  if (typeof Uint8Array.fromBase64 === 'function') return Uint8Array.fromBase64(text);
  const binary = atob(text);
  const bytes = new Uint8Array(binary.length);
  for (let i = 0; i < binary.length; i += 1) bytes[i] = binary.charCodeAt(i);
  return bytes;
}

/** The file's bytes over HTTP: the head's early request when there is one, else a request of our own. */
function fetchBytes(win) {
  const early = win.__LUMIVAR_PLACE_BYTES__;
  if (early && typeof early.then === 'function') return early;
  return win.fetch(PLACE_DATA_FILE).then((res) => (res.ok ? res.arrayBuffer() : null));
}

/**
 * Resolves once `win` has loaded and one more task has run: the page's own start-up goes first, and
 * the database is decoded after it rather than in the middle of it.
 */
function afterLoad(doc, win) {
  return new Promise((resolve) => {
    const later = () => setTimeout(resolve, 0);
    if (doc.readyState === 'complete') later();
    else win.addEventListener('load', later, { once: true });
  });
}

/** The file's bytes from places.js, added to `doc` (null when it fails to load). */
function scriptBytes(doc, win) {
  return new Promise((resolve) => {
    const script = doc.createElement('script');
    script.src = PLACE_DATA_SCRIPT;
    script.async = true;
    script.addEventListener('load', () => {
      const text = win.ORVEX_PLACE_BYTES;
      delete win.ORVEX_PLACE_BYTES;
      resolve(typeof text === 'string' ? base64Bytes(text) : null);
    }, { once: true });
    script.addEventListener('error', () => resolve(null), { once: true });
    (doc.head ?? doc.documentElement).append(script);
  });
}

/** Decodes the bytes into ORVEX_CITY_DATA; a missing, damaged or foreign file leaves no places. */
function install(bytes) {
  if (!bytes) throw new Error(`${PLACE_DATA_FILE} could not be loaded`);
  globalThis.ORVEX_CITY_DATA = decodePlaceDatabase(bytes);
  fileBytes = bytes instanceof Uint8Array ? bytes : new Uint8Array(bytes);
}

/** The database file's bytes once it has been read, handed out once (null after, or without a file). */
export function takePlaceDatabaseBytes() {
  const bytes = fileBytes;
  fileBytes = null;
  return bytes;
}

/**
 * The shared promise of the place database, which resolves (never rejects) when the file has been
 * read and decoded or has failed; the records are then read with cityRecords(), an empty list when the
 * file was missing or damaged. Without a document (Node), or when the data is already on the page, it
 * resolves at once.
 */
export function loadPlaceDatabase(doc = globalThis.document, win = globalThis) {
  if (ready) return ready;
  if (globalThis.ORVEX_CITY_DATA !== undefined || typeof doc?.createElement !== 'function') {
    settled = true;
    ready = Promise.resolve();
    return ready;
  }
  const served = /^https?:$/.test(String(win.location?.protocol ?? ''));
  // Served, the download is already under way; from disk the script is added once the page has loaded.
  const bytes = served ? Promise.resolve(win).then(fetchBytes) : null;
  bytes?.catch(() => {});
  ready = afterLoad(doc, win)
    .then(() => bytes ?? scriptBytes(doc, win))
    .then(install)
    .catch((err) => {
      delete globalThis.ORVEX_CITY_DATA;
      console.warn(`Offline place database unavailable: ${err?.message ?? err}`);
    })
    .then(() => {
      settled = true;
      mark(cityRecords().length);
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
