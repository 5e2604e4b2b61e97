// The portable copy of the workspace. When the host runs from a portable installation it keeps the
// workspace in a file beside the program, because the browser's local storage stays with the browser
// profile and the exact address: the page loads that copy at start-up (it wins over the browser's
// copy) and sends the workspace back shortly after every change.
import { STORAGE_KEY } from '../core/constants.js';
import { addSaveListener, applySavedState } from '../state/workspace.js';

/** Quiet time after the last change before the snapshot is sent (ms). */
export const PORTABLE_STATE_DELAY_MS = 180;
/** How long start-up waits for the host's copy (ms). */
const LOAD_TIMEOUT_MS = 10000;
/** Browsers refuse keep-alive request bodies above 64 KiB in all; a larger snapshot sent while the
 *  page unloads goes as an ordinary request instead (it may then not arrive). */
const KEEPALIVE_BODY_LIMIT = 60 * 1024;

function servedOverHTTP(loc) {
  const p = String(loc?.protocol || '');
  return p === 'http:' || p === 'https:';
}

/** The host's reply (its parsed body, null when refused) to the request the page head sent (index.html),
 *  taken once; null without one. */
function takeHeadRequest() {
  const request = globalThis.__LUMIVAR_OPERATOR_STATE__ ?? null;
  globalThis.__LUMIVAR_OPERATOR_STATE__ = null;
  return request;
}

/**
 * A portable-state writer over injectable page facilities ({ fetchFn, location, storage, apply,
 * setTimer, clearTimer, sentRequest }), so its rules are tested without a browser. `apply(snapshot)`
 * restores a snapshot into the workspace and may return a promise; `sentRequest()` gives the promise of
 * the parsed reply (null when refused) of a start-up request already on its way, or null to send one.
 */
export function createPortableState({
  fetchFn = (...args) => globalThis.fetch(...args),
  sentRequest = takeHeadRequest,
  location = globalThis.location,
  storage = () => globalThis.localStorage,
  apply = applySavedState,
  setTimer = (fn, ms) => setTimeout(fn, ms),
  clearTimer = (t) => clearTimeout(t),
} = {}) {
  const s = { active: false, pending: null, timer: null };

  /** Start-up: asks the host for its copy and, in portable operation, restores it over the browser's. */
  async function load() {
    if (!servedOverHTTP(location)) return;
    try {
      const reply = await (sentRequest() ??
        fetchFn('/api/operator-state', { cache: 'no-store', signal: AbortSignal.timeout(LOAD_TIMEOUT_MS) }).then((res) =>
          res.ok ? res.json() : null,
        ));
      s.active = reply?.portable === true;
      const snap = reply?.state;
      if (!s.active || !snap || typeof snap !== 'object' || Array.isArray(snap)) return;
      await apply(snap);
      try {
        storage()?.setItem(STORAGE_KEY, JSON.stringify(snap));
      } catch (err) {
        console.warn('Portable state could not be copied to local storage:', err);
      }
    } catch (err) {
      console.warn('Portable state load failed', err);
    }
  }

  /** Sends the pending snapshot now; `keepalive` lets the request outlive the page. Resolves when the
   *  host answered (or failed); never rejects. */
  function flush(keepalive = false) {
    if (!s.active || s.pending === null) return Promise.resolve();
    const body = JSON.stringify(s.pending);
    s.pending = null;
    clearTimer(s.timer);
    s.timer = null;
    const small = new Blob([body]).size <= KEEPALIVE_BODY_LIMIT;
    return Promise.resolve()
      .then(() =>
        fetchFn('/api/operator-state', {
          method: 'POST',
          headers: { 'Content-Type': 'application/json' },
          body,
          cache: 'no-store',
          keepalive: keepalive && small,
        }),
      )
      .then((res) => {
        if (!res.ok) console.warn('Portable state save failed', res.status);
      })
      .catch((err) => console.warn('Portable state save failed', err));
  }

  /** After every save: the snapshot waits for a quiet time of 180 ms, the newest one winning. */
  function schedule(snap) {
    if (!s.active || !servedOverHTTP(location)) return;
    s.pending = snap;
    clearTimer(s.timer);
    s.timer = setTimer(() => {
      s.timer = null;
      flush(false);
    }, PORTABLE_STATE_DELAY_MS);
  }

  return { load, flush, schedule, isActive: () => s.active };
}

const pagePortableState = createPortableState();

/** Hooks the writer to every workspace save (call once, before the first save). */
export function initPortableState() {
  addSaveListener((snap) => pagePortableState.schedule(snap));
}

/** Start-up step: waits for the host's copy of the workspace. */
export function loadPortableState() {
  return pagePortableState.load();
}

/** Sends a pending snapshot at once (unload, Exit). */
export function flushPortableState(keepalive = false) {
  return pagePortableState.flush(keepalive);
}
