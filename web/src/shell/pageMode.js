// The operating mode of this page, read once at start-up from its address. Kept as live bindings so
// every module sees the value after start-up; before it, the defaults of a served page apply.
import { detectAppMode, operatingModeLabel } from '../core/appMode.js';
import { setText } from '../core/dom.js';

/** Operating-mode key: "integration", "lan", "safe" or "offline". */
export let APP_MODE = 'integration';
/** True when the page came from a host over HTTP(S), so the host's API can be asked. */
export let INTEGRATION_ACTIVE = false;

/** Reads the mode from the page address; call once before anything depends on it. */
export function readPageMode(location = globalThis.location) {
  const found = detectAppMode(location);
  APP_MODE = found.mode;
  INTEGRATION_ACTIVE = found.integrationActive;
  return found;
}

/** Shows the mode in the footer and marks the page body with it for the style sheet. */
export function showOperatingMode() {
  setText('footerModeText', `Operating Mode: ${operatingModeLabel(APP_MODE)}`);
  if (typeof document !== 'undefined') document.body.dataset.mode = APP_MODE;
}
