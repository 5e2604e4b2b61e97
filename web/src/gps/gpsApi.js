// The GPS routes of the host, as the panel calls them. A reply that is not a success becomes an Error
// with the host's own message (its plain-text body).

/** Sends a request to a GPS route and resolves to its JSON reply; rejects with the host's message. */
export async function gpsRequest(route, { method = 'GET', body } = {}) {
  const options = { method, headers: {} };
  if (body !== undefined) {
    options.headers['Content-Type'] = 'application/json';
    options.body = JSON.stringify(body);
  }
  const res = await fetch(route, options);
  const text = await res.text();
  if (!res.ok) throw new Error(text.trim() || `HTTP ${res.status}`);
  return JSON.parse(text);
}

/** The message of a failure, for alerts and status lines. */
export function errorText(err) {
  return String(err?.message ?? err ?? 'unknown error').trim();
}
