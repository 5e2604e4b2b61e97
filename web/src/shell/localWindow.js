// Window sessions of a page opened in an ordinary browser on this computer: the page registers with the
// host, sends a heartbeat every 5 s and says goodbye when it goes away, so the host can stop itself once
// the operator has closed the last window. The native window does not take part (the host sees it close).

const SESSION_KEY = 'orvex-local-window-session';
const HEARTBEAT_MS = 5000;
const LOOPBACK_HOSTS = new Set(['127.0.0.1', 'localhost', '::1', '[::1]']);

/** True for a page served over HTTP(S) from this computer's loopback, outside the native window. */
export function isLocalControlWindow(loc = globalThis.location, win = globalThis) {
  const protocol = String(loc?.protocol || '');
  if (protocol !== 'http:' && protocol !== 'https:') return false;
  if (win?.__ORVEX_NATIVE_WEBVIEW2__) return false;
  return LOOPBACK_HOSTS.has(String(loc?.hostname || '').toLowerCase());
}

/** A fresh session id: a random UUID where the browser has one, else "orvex-<ms>-<base36>". */
export function newSessionId(cryptoApi = globalThis.crypto, now = Date.now(), random = Math.random) {
  if (cryptoApi && typeof cryptoApi.randomUUID === 'function') return cryptoApi.randomUUID();
  return `orvex-${now}-${random().toString(36).slice(2)}`;
}

/** The id of this browser tab: kept in session storage so a reload keeps it and a new tab gets its own. */
export function localWindowSessionId(storage = safeSessionStorage()) {
  try {
    const stored = storage?.getItem(SESSION_KEY);
    if (stored) return stored;
    const id = newSessionId();
    storage?.setItem(SESSION_KEY, id);
    return id;
  } catch {
    return newSessionId();
  }
}

function safeSessionStorage() {
  try {
    return globalThis.sessionStorage ?? null;
  } catch {
    return null;
  }
}

const lifecycle = { started: false, closed: false, heartbeat: null, id: null, instance: null };

// `instance` is the time this page load started. A reload keeps the tab's id, and the old page's last
// heartbeat or goodbye may reach the host after the new page's hello; the host then keeps the session of
// the newer load.
function sessionBody() {
  if (!lifecycle.id) lifecycle.id = localWindowSessionId();
  if (!lifecycle.instance) lifecycle.instance = String(globalThis.performance?.timeOrigin ?? Date.now());
  return JSON.stringify({ id: lifecycle.id, instance: lifecycle.instance });
}

function post(path) {
  fetch(path, {
    method: 'POST',
    headers: { 'Content-Type': 'application/json' },
    body: sessionBody(),
    cache: 'no-store',
    keepalive: true,
  }).catch(() => {});
}

/** Opens the session and starts the heartbeat (once; `force` restarts it after a back-forward restore). */
export function startLocalWindowLifecycle(force = false) {
  if (!isLocalControlWindow()) return;
  if (lifecycle.started && !force) return;
  lifecycle.started = true;
  lifecycle.closed = false;
  post('/api/window/open');
  clearInterval(lifecycle.heartbeat);
  lifecycle.heartbeat = setInterval(() => {
    if (!lifecycle.closed) post('/api/window/ping');
  }, HEARTBEAT_MS);
}

function sendCloseBeacon() {
  try {
    const blob = new Blob([sessionBody()], { type: 'application/json' });
    return typeof navigator.sendBeacon === 'function' && navigator.sendBeacon('/api/window/close', blob);
  } catch {
    return false;
  }
}

/** Says goodbye to the host (beacon, else a keep-alive request); runs once per open session. */
export function closeLocalWindowLifecycle() {
  if (!isLocalControlWindow() || lifecycle.closed) return;
  lifecycle.closed = true;
  clearInterval(lifecycle.heartbeat);
  if (!sendCloseBeacon()) post('/api/window/close');
}

/** Ends the session without a goodbye: the host is being stopped through /api/exit instead. */
export function markLocalWindowExited() {
  lifecycle.closed = true;
  clearInterval(lifecycle.heartbeat);
}
