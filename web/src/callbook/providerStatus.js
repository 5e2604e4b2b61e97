// The callbook accounts as the operator sees them: each provider's status text, the login test and
// clearing the sessions. Callbook texts reach the page only as text (textContent), never as markup.
import { lastConnectivityProbeOnline } from '../connectivity/connectivityState.js';
import { errorText, hostJSON } from '../connectivity/hostRequest.js';
import { setText } from '../core/dom.js';
import { APP_MODE, INTEGRATION_ACTIVE } from '../shell/pageMode.js';
import { setStatus } from '../shell/status.js';
import { state } from '../state/state.js';
import { emitStatus } from '../state/statusEvents.js';

export const PROVIDERS = Object.freeze([
  { key: 'qrz', name: 'QRZ XML', output: 'qrzStatusOutput', unavailable: 'QRZ status is available in Integration or LAN Mode.' },
  { key: 'hamqth', name: 'HamQTH', output: 'hamqthStatusOutput', unavailable: 'HamQTH status is available in Integration or LAN Mode.' },
]);

const OPTIONAL_LINES = [
  ['Account', 'username'],
  ['Status', 'account_status'],
  ['Subscription', 'subscription_expires'],
  ['Session expires', 'session_expires'],
  ['Lookup count', 'lookup_count'],
  ['Last lookup', 'last_successful_lookup'],
  ['Server time', 'server_time'],
  ['Message', 'last_message'],
  ['Last error', 'last_error'],
];

/**
 * The lines of a provider's status: its name, whether it is connected (only when the mode allows the
 * network and the last probe was online), the network state when it is not plainly online, then each
 * member the host reported. `ctx` overrides the mode, whether a host served the page, and the probe.
 */
export function formatProviderStatus(name, status, ctx = {}) {
  const mode = ctx.mode ?? APP_MODE;
  const served = ctx.served ?? INTEGRATION_ACTIVE;
  const probe = 'probe' in ctx ? ctx.probe : lastConnectivityProbeOnline;
  const networkAllowed = served && (mode === 'integration' || mode === 'lan');
  const connected = networkAllowed && probe === true && status?.connected === true;
  const lines = [name, `Connected: ${connected ? 'Yes' : 'No'}`];
  if (!networkAllowed) lines.push('Network: Disabled by operating mode');
  else if (probe === false) lines.push('Network: Offline');
  else if (probe !== true) lines.push('Network: Checking');
  for (const [label, key] of OPTIONAL_LINES) {
    const value = String(status?.[key] ?? '').trim();
    if (value) lines.push(`${label}: ${value}`);
  }
  return lines.join('\n');
}

function showStatuses() {
  for (const p of PROVIDERS) setText(p.output, formatProviderStatus(p.name, state.callbookProviderStatus?.[p.key] ?? {}));
}

/** Redraws both providers' status, first fetching it from the host when `fetchNow`. */
export async function renderCallbookProviderStatus(fetchNow = true) {
  if (!INTEGRATION_ACTIVE) {
    for (const p of PROVIDERS) setText(p.output, p.unavailable);
    return;
  }
  if (fetchNow) {
    try {
      const reply = await hostJSON('/api/callbook/status');
      state.callbookProviderStatus = reply?.providers && typeof reply.providers === 'object' ? reply.providers : {};
      emitStatus();
    } catch (err) {
      for (const p of PROVIDERS) setText(p.output, `Status unavailable: ${errorText(err)}`);
      return;
    }
  }
  showStatuses();
}

/**
 * A fresh login to a provider ("qrz" or "hamqth"). Resolves to the host's reply and keeps its status;
 * rejects with the reason, which the provider's output shows. `silent` leaves the alert and the status
 * line alone (the settings save runs it so).
 */
export async function testCallbookLogin(service, silent = false) {
  if (!INTEGRATION_ACTIVE) {
    if (!silent) window.alert('Callbook login tests require Integration or LAN Mode.');
    throw new Error('Integration server is not active');
  }
  const provider = PROVIDERS.find((p) => p.key === service) ?? PROVIDERS[1];
  setText(provider.output, `Testing ${provider.name} credentials…`);
  try {
    const reply = await hostJSON(`/api/callbook/test?service=${encodeURIComponent(service)}`, { method: 'POST' });
    state.callbookProviderStatus = { ...(state.callbookProviderStatus ?? {}), [service]: reply?.status ?? {} };
    emitStatus();
    await renderCallbookProviderStatus(false);
    if (!silent) setStatus(`${provider.name} login test passed.`);
    return reply;
  } catch (err) {
    // The host's reason may already name the provider ("HamQTH login failed: …"); say it once.
    const reason = errorText(err).replace(new RegExp(`^${provider.name} login failed:\\s*`), '');
    const off = state.integrationConfig?.modules?.[service]?.enabled !== true;
    setText(provider.output, `${provider.name} login failed: ${reason}${off ? ` — ${provider.name} is off; turn it on in Services (Integration Center).` : ''}`);
    // The fetched status follows; its last error carries the same reason.
    await renderCallbookProviderStatus(true);
    if (!silent) setStatus(`${provider.name} login test failed.`);
    throw err;
  }
}

/** Forgets both callbook sessions in the host (after the operator agrees) and the page's replies. */
export async function clearCallbookSessions() {
  if (!INTEGRATION_ACTIVE) return;
  if (!window.confirm('Clear the in-memory QRZ and HamQTH sessions? The next lookup will authenticate again.')) return;
  try {
    await hostJSON('/api/callbook/session/clear?service=all', { method: 'POST' });
    state.callbookCache = new Map();
    state.lastAutoLookupCall = '';
    await renderCallbookProviderStatus(true);
    setStatus('Callbook sessions cleared. The next lookup will reconnect.');
  } catch (err) {
    window.alert(`Could not clear callbook sessions:\n\n${errorText(err)}`);
  }
}
