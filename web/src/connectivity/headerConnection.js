// The connection state the header, the status strip and the footer show. This module keeps it; the
// overview and the status strip draw it (the strip's Internet lamp follows the last probe).
import { emitStatus } from '../state/statusEvents.js';

/** The current connection: `kind` ("integration", "lan", "safe" or "offline"), `text`, `online`. */
export const headerConnection = { kind: 'integration', text: 'Checking', online: false };

const listeners = [];

/** fn(headerConnection) runs after every change. */
export function onHeaderConnectionChange(fn) {
  listeners.push(fn);
}

/**
 * Stores the connection for mode class `mode`: the text ("Safe Mode" in Safe Mode, else `text`, else
 * "Local"), whether it is online, and its kind; then the live-status views redraw.
 */
export function setHeaderConnection(mode, text, online) {
  headerConnection.kind = String(mode || 'integration');
  headerConnection.text = headerConnection.kind === 'safe' ? 'Safe Mode' : String(text || 'Local');
  headerConnection.online = Boolean(online);
  for (const fn of listeners) {
    try {
      fn(headerConnection);
    } catch (err) {
      console.error('Header connection listener failed:', err);
    }
  }
  emitStatus();
}
