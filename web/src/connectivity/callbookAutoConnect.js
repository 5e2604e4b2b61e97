// Opening the saved callbook sessions automatically once the internet is reachable, with a pause
// after a failure: long after a credential problem (retrying cannot help), short after anything else.
import { APP_MODE, INTEGRATION_ACTIVE } from '../shell/pageMode.js';
import { state } from '../state/state.js';
import { lastConnectivityProbeOnline } from './connectivityState.js';
import { hostJSON } from './hostRequest.js';
import { notifyCallbookStatusChange, notifyConnectivityChange } from './integrationHooks.js';
import { moduleEnabled } from './networkModules.js';

const CREDENTIAL_WORDS = ['wrong', 'password', 'user name', 'username', 'credentials', 'not configured', 'login failed', 'subscription'];
/** Pause after a credential-type failure (ms). */
export const CREDENTIAL_RETRY_MS = 15 * 60 * 1000;
/** Pause after any other failure (ms). */
export const OTHER_RETRY_MS = 60 * 1000;

const SERVICES = [
  ['qrz', 'QRZ'],
  ['hamqth', 'HamQTH'],
];

/** Earliest epoch ms of the next automatic connect, per service (0: no pause). */
export const callbookAutoRetryAt = { qrz: 0, hamqth: 0 };
let inFlight = false;

/** The pause (ms) before the next automatic connect after a failure with this text. */
export function callbookAutoRetryDelay(text) {
  const lower = String(text ?? '').toLowerCase();
  return CREDENTIAL_WORDS.some((w) => lower.includes(w)) ? CREDENTIAL_RETRY_MS : OTHER_RETRY_MS;
}

/** True when the service's module is on and a user name and a saved password are there. */
export function callbookSavedCredentialReady(config, service) {
  return (
    moduleEnabled(config, service) &&
    String(config?.[`${service}_username`] ?? '').trim() !== '' &&
    config?.[`${service}_password_saved`] === true
  );
}

/**
 * Connects the saved callbook accounts that are ready and not connected, unless a run is in flight, the
 * page has no host, the mode is Safe or Local / Offline, the last probe was not online or automatic
 * start-up is off. `reason` only labels the run. Resolves to the warnings ("QRZ: …", "HamQTH: …").
 */
export async function autoConnectSavedCallbooks(reason, { nowFn = Date.now } = {}) {
  const config = state.integrationConfig;
  if (inFlight || !INTEGRATION_ACTIVE || APP_MODE === 'safe' || APP_MODE === 'offline') return [];
  if (lastConnectivityProbeOnline !== true || config?.auto_connect_on_start === false) return [];
  inFlight = true;
  const warnings = [];
  try {
    for (const [service, label] of SERVICES) {
      if (!callbookSavedCredentialReady(config, service)) continue;
      if (state.callbookProviderStatus?.[service]?.connected === true) continue;
      if (nowFn() < callbookAutoRetryAt[service]) continue;
      try {
        const reply = await hostJSON(`/api/callbook/connect?service=${service}`, { method: 'POST' });
        state.callbookProviderStatus = { ...(state.callbookProviderStatus ?? {}), [service]: reply?.status ?? { connected: true } };
        callbookAutoRetryAt[service] = 0;
      } catch (err) {
        const message = String(err?.message ?? err).trim();
        callbookAutoRetryAt[service] = nowFn() + callbookAutoRetryDelay(message);
        warnings.push(`${label}: ${message}`);
      }
    }
    notifyCallbookStatusChange();
    notifyConnectivityChange();
    return warnings;
  } finally {
    inFlight = false;
  }
}
