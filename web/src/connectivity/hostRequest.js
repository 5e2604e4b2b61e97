// Requests to the host's JSON API for the integration settings and the connectivity monitor: a reply
// that is not a success becomes an error carrying the reply's text, as the host writes its errors.

/** Longest wait for the host (ms); the slowest request here is the connectivity check (5 s at most). */
const HOST_TIMEOUT_MS = 30000;

/** The message of a failure as the operator reads it, trimmed; `fallback` when there is none. */
export function errorText(err, fallback = 'request failed') {
  return String(err?.message ?? err ?? '').trim() || fallback;
}

/** The text an error reply carries, trimmed, else "HTTP {status}". */
async function replyError(res) {
  const text = (await res.text().catch(() => '')).trim();
  return new Error(text || `HTTP ${res.status}`);
}

/**
 * GET (or, with `body`, POST as JSON) a path of the host's API and resolve to the parsed reply. Rejects
 * with the reply's text for an error status, and with the browser's error when no reply came.
 */
export async function hostJSON(path, { body, method, fetchFn = globalThis.fetch, timeoutMs = HOST_TIMEOUT_MS } = {}) {
  const init = { method: method ?? (body === undefined ? 'GET' : 'POST'), cache: 'no-store', signal: AbortSignal.timeout(timeoutMs) };
  if (body !== undefined) {
    init.headers = { 'Content-Type': 'application/json' };
    init.body = JSON.stringify(body);
  }
  const res = await fetchFn(path, init);
  if (!res.ok) throw await replyError(res);
  const text = await res.text();
  try {
    return JSON.parse(text);
  } catch {
    throw new Error('The host sent an unreadable reply.');
  }
}
