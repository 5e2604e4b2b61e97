// Leaving the application and restarting it in another operating mode, from inside the page.
import { $ } from '../core/dom.js';
import { saveState } from '../state/workspace.js';
import { markLocalWindowExited } from './localWindow.js';
import { APP_MODE } from './pageMode.js';
import { flushPortableState } from './portableState.js';
import { setStatus } from './status.js';
import { showStoppedState } from './stopped.js';

const MODES = ['offline', 'integration', 'lan', 'safe'];

/** Label of an operating mode in the mode controls: "Local / Offline", "LAN", "Safe", else "Integration / Online". */
export function modeLabel(mode) {
  return { offline: 'Local / Offline', lan: 'LAN', safe: 'Safe' }[mode] || 'Integration / Online';
}

function servedOverHTTP() {
  const p = globalThis.location?.protocol;
  return p === 'http:' || p === 'https:';
}

/** Shows the running mode in the selector and makes the switch button ready. */
export function syncOperatingModeSelector() {
  const select = $('operatingModeSelect');
  if (select) select.value = MODES.includes(APP_MODE) ? APP_MODE : 'integration';
  const button = $('switchModeBtn');
  if (button) {
    button.disabled = false;
    button.textContent = 'Switch Mode';
  }
}

/** Restarts the application in the selected mode after the operator confirms. */
export async function switchOperatingMode() {
  const target = $('operatingModeSelect')?.value || 'integration';
  const current = MODES.includes(APP_MODE) ? APP_MODE : 'integration';
  if (target === current) {
    setStatus(`Already running in ${modeLabel(target)} Mode.`);
    return;
  }
  if (!window.confirm(`Switch from ${modeLabel(current)} Mode to ${modeLabel(target)} Mode? The application window will restart.`)) return;
  const button = $('switchModeBtn');
  if (button) {
    button.disabled = true;
    button.textContent = 'Switching…';
  }
  try {
    if (typeof window.orvexSwitchMode === 'function') {
      await window.orvexSwitchMode(target);
    } else if (servedOverHTTP()) {
      const res = await fetch('/api/mode/switch', {
        method: 'POST',
        headers: { 'Content-Type': 'application/json' },
        body: JSON.stringify({ mode: target }),
      });
      if (!res.ok) throw new Error((await res.text()).trim() || `HTTP ${res.status}`);
    } else {
      throw new Error(
        'Automatic mode switching requires the native application window. Use the mode’s entry in the Lumivar menu entry’s actions (or start lumivar with --lan, --safe or --offline) if the diagnostic browser fallback is active.',
      );
    }
  } catch (err) {
    if (button) {
      button.disabled = false;
      button.textContent = 'Switch Mode';
    }
    window.alert(`Could not switch operating mode:\n\n${err?.message || err}`);
  }
}

/** Saves everything, stops the host and closes the window. */
export async function exitApp() {
  try {
    saveState();
    // The portable copy is written before the host is asked to stop.
    await flushPortableState(false);
  } catch {
    // leaving anyway
  }
  markLocalWindowExited();
  if (servedOverHTTP()) {
    try {
      await fetch('/api/exit', { method: 'POST', keepalive: true });
    } catch {
      // the host may already be gone
    }
  }
  if (typeof window.orvexCloseWindow === 'function') {
    try {
      await window.orvexCloseWindow();
      return;
    } catch {
      // fall through to closing the browser window
    }
  }
  window.close();
  // A tab the operator opened cannot be closed by its own page: say that the program has stopped
  // rather than leaving controls that no longer work.
  showStoppedState(servedOverHTTP());
}

/** The Exit control: asks first, then exits. */
export function stopIntegrationServer() {
  if (!window.confirm('Exit LUMIVAR by ORVEX? The local service will stop after the final application window closes.')) return;
  return exitApp();
}
