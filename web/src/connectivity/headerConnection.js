// The connection state the header, the status strip and the footer show. This module keeps it and
// lights the Internet lamp; the overview draws the rest from it.
import { $ } from '../core/dom.js';

/** The current connection: `kind` ("integration", "lan", "safe" or "offline"), `text`, `online`. */
export const headerConnection = { kind: 'integration', text: 'Checking', online: false };

const listeners = [];

/** fn(headerConnection) runs after every change (the overview redraws). */
export function onHeaderConnectionChange(fn) {
  listeners.push(fn);
}

/** The Internet lamp's state for a connection: "on" online, "pending" while checking, else "off". */
export function internetLightState(text, online) {
  if (online) return 'on';
  return text === 'Checking' ? 'pending' : 'off';
}

/**
 * Stores the connection for mode class `mode`: the text ("Safe Mode" in Safe Mode, else `text`, else
 * "Local"), whether it is online, and its kind; sets the Internet lamp and tells the listeners.
 */
export function setHeaderConnection(mode, text, online) {
  headerConnection.kind = String(mode || 'integration');
  headerConnection.text = headerConnection.kind === 'safe' ? 'Safe Mode' : String(text || 'Local');
  headerConnection.online = Boolean(online);
  const light = $('statusInternetLight');
  if (light) {
    light.dataset.state = internetLightState(text, headerConnection.online);
    light.title = headerConnection.text;
  }
  for (const fn of listeners) {
    try {
      fn(headerConnection);
    } catch (err) {
      console.error('Header connection listener failed:', err);
    }
  }
}
