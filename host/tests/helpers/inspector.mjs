// Reads what the native window shows through WebKit's own remote inspector: a host started with
// inspectorEnv(port) lists its documents at http://127.0.0.1:port/, and each document takes inspector
// protocol messages over a WebSocket. The window's developer tools stay off; only the test sees this.
import WebSocket from 'ws';

/** Environment that makes the WebKit of a started host serve its inspector on 127.0.0.1:port. */
export function inspectorEnv(port) {
  return { WEBKIT_INSPECTOR_HTTP_SERVER: `127.0.0.1:${port}` };
}

/** The documents the inspector lists: [{title, url, socket}], or [] while it does not answer. */
export async function inspectableDocuments(port) {
  let html;
  try {
    html = await (await fetch(`http://127.0.0.1:${port}/`)).text();
  } catch {
    return [];
  }
  const row = /<div class="targetname">(.*?)<\/div><div class="targeturl">(.*?)<\/div>.*?'(\/socket\/[^']+)'/g;
  return [...html.matchAll(row)].map(([, title, url, socket]) => ({ title, url, socket }));
}

/**
 * Evaluates `expression` in a listed document and resolves to its value (returned by value, so it must
 * be JSON-like). Rejects after `ms` milliseconds without an answer.
 */
export function evaluateIn(port, document, expression, ms = 15000) {
  return new Promise((resolve, reject) => {
    const ws = new WebSocket(`ws://127.0.0.1:${port}${document.socket}`);
    const timer = setTimeout(() => finish(new Error(`no inspector answer within ${ms} ms`)), ms);
    function finish(error, value) {
      clearTimeout(timer);
      ws.terminate();
      if (error) reject(error);
      else resolve(value);
    }
    ws.on('error', (error) => finish(error));
    ws.on('message', (data) => {
      const msg = JSON.parse(String(data));
      // The page is a target inside the inspected document; messages to it travel wrapped.
      if (msg.method === 'Target.targetCreated' && msg.params.targetInfo.type === 'page') {
        const evaluate = { id: 1, method: 'Runtime.evaluate', params: { expression, returnByValue: true } };
        ws.send(JSON.stringify({ id: 1, method: 'Target.sendMessageToTarget', params: { targetId: msg.params.targetInfo.targetId, message: JSON.stringify(evaluate) } }));
      } else if (msg.method === 'Target.dispatchMessageFromTarget') {
        const inner = JSON.parse(msg.params.message);
        if (inner.id !== 1) return;
        if (inner.error || inner.result.wasThrown) finish(new Error(`evaluation failed: ${msg.params.message}`));
        else finish(null, inner.result.result.value);
      } else if (msg.error) {
        finish(new Error(`inspector error: ${JSON.stringify(msg.error)}`));
      }
    });
  });
}
