// The internet status line of the integration page and the header connection it drives.
import { $ } from '../core/dom.js';
import { APP_MODE, INTEGRATION_ACTIVE } from '../shell/pageMode.js';
import { state } from '../state/state.js';
import { lastConnectivityProbeOnline } from './connectivityState.js';
import { setHeaderConnection } from './headerConnection.js';
import { notifyConnectivityChange, notifyStatusApplied, runStatusRefresh } from './integrationHooks.js';
import { enabledInternetModules } from './networkModules.js';

/** The line as last set: its `text` and `kind`. */
export const internetStatusLine = { text: '', kind: '' };

const HEADER_BY_KIND = {
  good: ['Online', true],
  'online-warn': ['Online', true],
  bad: ['Offline', false],
  local: ['Local only', false],
  checking: ['Checking', false],
};

/** The header's mode class: "safe" in Safe Mode, "lan" in LAN Mode, else "integration". */
export function headerModeClass(mode = APP_MODE) {
  if (mode === 'safe') return 'safe';
  return mode === 'lan' ? 'lan' : 'integration';
}

/**
 * Shows a text on the internet status line with the class of its kind ("good", "bad", any other
 * non-empty kind "warn") and sets the header to match; an empty kind only redraws the overview.
 */
export function setInternetConnectionStatus(text, kind) {
  internetStatusLine.text = text;
  internetStatusLine.kind = kind || '';
  const el = $('internetConnectionStatus');
  if (el) {
    el.textContent = text;
    el.classList.remove('good', 'bad', 'warn');
    if (kind) el.classList.add(kind === 'good' || kind === 'bad' ? kind : 'warn');
  }
  const header = HEADER_BY_KIND[kind];
  if (header) {
    setHeaderConnection(headerModeClass(), header[0], header[1]);
  } else {
    notifyConnectivityChange();
  }
}

/**
 * After every status poll: the header and line follow the mode, the enabled modules and the last probe
 * alone. Recent service activity never overrides the probe, so an old session cannot hold "Online".
 */
export function applyNetworkEvidence() {
  notifyStatusApplied(state.integrationStatus);
  if (!INTEGRATION_ACTIVE || APP_MODE === 'offline') {
    setHeaderConnection('offline', 'Network disabled', false);
    return;
  }
  if (APP_MODE === 'safe') {
    setHeaderConnection('safe', 'Network disabled', false);
    return;
  }
  if (enabledInternetModules(state.integrationConfig).length === 0) {
    setInternetConnectionStatus('Local only — no internet services are enabled.', 'local');
  } else if (lastConnectivityProbeOnline === true) {
    setInternetConnectionStatus('Online — current internet reachability verified.', 'good');
  } else if (lastConnectivityProbeOnline === false) {
    setInternetConnectionStatus('Offline — current internet reachability check failed.', 'bad');
  } else {
    setInternetConnectionStatus('Checking internet access…', 'checking');
  }
}

/** Refreshes the status once through the status poll's hook, then shows the evidence. */
export async function refreshStatusOnce() {
  await runStatusRefresh();
  applyNetworkEvidence();
}
