// The log book's requests to the host's logger routes: JSON in and out, and a failed reply's own text
// as the error the operator sees.

/** Longest wait for a logger route; the host's own network limit is 5 seconds. */
const LOGGER_TIMEOUT_MS = 20000;

let fetchLogger = (url, init) => globalThis.fetch(url, init);

/** Tests only: replaces the fetch these requests use. */
export function setLoggerFetch(fn) {
  fetchLogger = fn;
}

/**
 * GETs (no body) or POSTs (a body) a logger route and resolves to its JSON reply. Rejects with the
 * reply's trimmed text for a failure status, or the network error.
 */
export async function loggerRequest(path, body) {
  const init = { method: body === undefined ? 'GET' : 'POST', cache: 'no-store', signal: AbortSignal.timeout(LOGGER_TIMEOUT_MS) };
  if (body !== undefined) {
    init.headers = { 'Content-Type': 'application/json' };
    init.body = JSON.stringify(body);
  }
  const res = await fetchLogger(path, init);
  const text = await res.text();
  if (!res.ok) throw new Error(text.trim() || `HTTP ${res.status}`);
  try {
    return JSON.parse(text);
  } catch {
    throw new Error('The host sent an unreadable reply.');
  }
}
