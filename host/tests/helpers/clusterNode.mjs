// A DX-cluster node stand-in on 127.0.0.1: records each CRLF-ended line a client sends (`lines`) and lets
// the test write to the newest client (`send`). `ended` turns true when a client's stream ends.
import net from 'node:net';

/**
 * Starts the stand-in (on `port`, default a free one: a node "coming back" listens where it was);
 * resolves to {port, lines, sockets, ended, send(text), close()}.
 */
export function startClusterNode({ port = 0 } = {}) {
  const node = { lines: [], sockets: [], ended: false };
  node.server = net.createServer((sock) => {
    node.sockets.push(sock);
    let buf = '';
    sock.on('data', (d) => {
      buf += d.toString('utf8');
      let i;
      while ((i = buf.indexOf('\r\n')) >= 0) {
        node.lines.push(buf.slice(0, i));
        buf = buf.slice(i + 2);
      }
    });
    sock.on('end', () => (node.ended = true));
    sock.on('error', () => (node.ended = true));
  });
  node.send = (text) => node.sockets.at(-1).write(text);
  node.close = () => {
    for (const sock of node.sockets) sock.destroy();
    return new Promise((resolve) => node.server.close(() => resolve()));
  };
  return new Promise((resolve) => {
    node.server.listen(port, '127.0.0.1', () => {
      node.port = node.server.address().port;
      resolve(node);
    });
  });
}
