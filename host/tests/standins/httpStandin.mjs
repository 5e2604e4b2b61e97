// A programmable HTTP server on 127.0.0.1 that stands in for an outside service (NOAA SWPC, Nominatim,
// the connectivity-test endpoints). Each path answers as the test says: a body, a status, a body that
// never comes, one too large, or one cut off mid-way. Every request is recorded.
import http from 'node:http';
import https from 'node:https';

/**
 * How a path answers. One of:
 *   {status = 200, body = '', type = 'application/json'}  an ordinary reply
 *   {hang: true}                                          accepts the request and never answers
 *   {huge: bytes, type}                                   a valid JSON array of that many bytes (or more)
 *   {cut: text}                                           announces more than `text`, sends it, then closes
 *   (req, url) => reply                                   a reply chosen per request
 */
function answer(reply, req, res, url) {
  const r = typeof reply === 'function' ? reply(req, url) : reply;
  if (!r || r.hang) return; // the socket stays open until the client or close() ends it
  const type = r.type ?? 'application/json';
  if (r.huge) {
    const item = '{"time_tag":"2024-05-01T00:00:00","flux":"150"},';
    const count = Math.ceil(r.huge / item.length);
    res.writeHead(200, { 'Content-Type': type });
    res.write('[');
    let sent = 0;
    const pump = () => {
      while (sent < count) {
        sent++;
        if (!res.write(sent === count ? item.slice(0, -1) : item)) return res.once('drain', pump);
      }
      res.end(']');
    };
    res.on('error', () => {});
    return pump();
  }
  if (r.cut !== undefined) {
    res.writeHead(200, { 'Content-Type': type, 'Content-Length': String(Buffer.byteLength(r.cut) + 1000) });
    res.write(r.cut);
    setTimeout(() => res.destroy(), 50);
    return;
  }
  res.writeHead(r.status ?? 200, { 'Content-Type': type, ...(r.headers ?? {}) });
  res.end(r.body ?? '');
}

/**
 * Starts a stand-in. `routes` maps a path (without query) to its reply; unknown paths get 404. Options:
 * `tls: {key, cert}` serves HTTPS. Resolves to {base, port, requests, routes, close, reopen}.
 */
export async function startStandin(routes = {}, { tls, port = 0 } = {}) {
  const standin = { routes: { ...routes }, requests: [], sockets: new Set() };
  const handler = (req, res) => {
    const url = new URL(req.url, 'http://standin');
    standin.requests.push({ method: req.method, url: req.url, path: url.pathname, headers: req.headers });
    const reply = standin.routes[url.pathname];
    if (reply === undefined) {
      res.writeHead(404, { 'Content-Type': 'text/plain' });
      res.end('not here');
      return;
    }
    answer(reply, req, res, url);
  };
  const listen = async (atPort) => {
    const server = tls ? https.createServer(tls, handler) : http.createServer(handler);
    server.on('connection', (sock) => {
      standin.sockets.add(sock);
      sock.on('close', () => standin.sockets.delete(sock));
    });
    await new Promise((resolve, reject) => {
      server.once('error', reject);
      server.listen(atPort, '127.0.0.1', resolve);
    });
    return server;
  };
  let server = await listen(port);
  standin.port = server.address().port;
  standin.base = `${tls ? 'https' : 'http'}://127.0.0.1:${standin.port}`;
  /** Stops listening and drops every open connection. */
  standin.close = async () => {
    for (const sock of standin.sockets) sock.destroy();
    await new Promise((resolve) => server.close(() => resolve()));
  };
  /** Listens again on the same port after close(). */
  standin.reopen = async () => {
    server = await listen(standin.port);
  };
  return standin;
}

/** Requests the stand-in received for a path. */
export function requestsFor(standin, path) {
  return standin.requests.filter((r) => r.path === path);
}
