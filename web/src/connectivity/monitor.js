// The connectivity monitor: asks the host whether the internet is reachable every 10 seconds and when
// the browser reports its network back, and keeps the status line and the header in step.
import { APP_MODE, INTEGRATION_ACTIVE } from '../shell/pageMode.js';
import { state } from '../state/state.js';
import { autoConnectSavedCallbooks } from './callbookAutoConnect.js';
import { setInternetConnectionStatus } from './connectionStatus.js';
import { lastConnectivityProbeOnline, markProbeStart, setProbeOnline } from './connectivityState.js';
import { errorText, hostJSON } from './hostRequest.js';
import { notifyConnectivityChange } from './integrationHooks.js';
import { enabledInternetModules } from './networkModules.js';

/** Period of the monitor (ms). */
export const CONNECTIVITY_INTERVAL_MS = 10000;
export const LOCAL_ONLY_LINE = 'Local-only operation — no internet services are enabled.';
const DEFAULT_PROVIDER_WARNING = 'General internet access is available, but NOAA SWPC is unavailable.';

let checkInFlight = false;
let timer = null;
let browserSignalsWired = false;

/**
 * One check of the host's connectivity endpoint, shown on the status line. Skipped without a host, in
 * Safe Mode and while a check runs; with no internet module on, the state goes back to undecided and
 * nothing is asked. `silent` keeps the "Checking" line from flashing on routine checks.
 */
export async function refreshInternetConnectivity(silent = true) {
  if (!INTEGRATION_ACTIVE || APP_MODE === 'offline' || APP_MODE === 'safe' || checkInFlight) return;
  if (enabledInternetModules(state.integrationConfig).length === 0) {
    setProbeOnline(null);
    setInternetConnectionStatus(LOCAL_ONLY_LINE, 'local');
    return;
  }
  checkInFlight = true;
  markProbeStart();
  if (!silent) setInternetConnectionStatus('Checking internet access…', 'checking');
  try {
    const reply = await hostJSON('/api/connectivity');
    if (reply?.online === true) {
      const wasOnline = lastConnectivityProbeOnline === true;
      setProbeOnline(true);
      const warning = reply.provider_online === false ? reply.warning || DEFAULT_PROVIDER_WARNING : '';
      if (warning) {
        setInternetConnectionStatus(`Online — ${reply.service || 'internet'} confirmed connectivity. ${warning}`, 'online-warn');
      } else {
        setInternetConnectionStatus(`Online — ${reply.service} responded in ${reply.latency_ms} ms.`, 'good');
      }
      if (!wasOnline) autoConnectSavedCallbooks('internet-reconnect');
    } else {
      setProbeOnline(false);
      setInternetConnectionStatus(`Offline — ${reply?.error || 'internet connection unavailable'}.`, 'bad');
    }
  } catch (err) {
    setProbeOnline(false);
    setInternetConnectionStatus(`Offline — ${errorText(err)}.`, 'bad');
  } finally {
    notifyConnectivityChange();
    checkInFlight = false;
  }
}

function onBrowserOffline() {
  setProbeOnline(false);
  setInternetConnectionStatus('Offline — the browser reports no network access.', 'bad');
  notifyConnectivityChange();
}

/** Starts (or restarts) the 10-second checks and listens to the browser's online and offline signals. */
export function startConnectivityMonitor() {
  clearInterval(timer);
  timer = null;
  if (!INTEGRATION_ACTIVE || APP_MODE === 'offline' || APP_MODE === 'safe') return;
  timer = setInterval(() => refreshInternetConnectivity(true), CONNECTIVITY_INTERVAL_MS);
  if (!browserSignalsWired && typeof window !== 'undefined') {
    browserSignalsWired = true;
    window.addEventListener('online', () => refreshInternetConnectivity(true));
    window.addEventListener('offline', onBrowserOffline);
  }
}

/** Stops the checks (tests). */
export function stopConnectivityMonitor() {
  clearInterval(timer);
  timer = null;
}
