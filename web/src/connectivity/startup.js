// Bringing up the enabled online services once the internet answers: NOAA solar data, the DX cluster
// and the saved callbook accounts. Any failure leaves the local functions running and says why.
import { setStatus } from '../shell/status.js';
import { loadSolar } from '../solar/loadSolar.js';
import { settingText } from '../solar/settingValues.js';
import { state } from '../state/state.js';
import { autoConnectSavedCallbooks } from './callbookAutoConnect.js';
import { refreshStatusOnce, setInternetConnectionStatus } from './connectionStatus.js';
import { setProbeOnline } from './connectivityState.js';
import { activeInternetEvidence } from './evidence.js';
import { errorText, hostJSON } from './hostRequest.js';
import { clusterConnectorHook, notifyConnectivityChange } from './integrationHooks.js';
import { LOCAL_ONLY_LINE } from './monitor.js';
import { enabledInternetModules, moduleEnabled } from './networkModules.js';

const DEFAULT_PROVIDER_WARNING = 'Internet is reachable, but NOAA SWPC is unavailable.';

// NOAA's values again, fresh, when NOAA supplies the solar record; the reason when it could not.
async function reloadSolar() {
  if (settingText(state.settings, 'solar_source') !== 'NOAA automatic') return '';
  state.solar = null;
  const record = await loadSolar(true);
  if (record?.refreshError) return `NOAA: ${record.refreshError} (keeping the last NOAA values)`;
  return record?.fallback ? `NOAA: ${record.error || record.source}` : '';
}

async function connectCluster() {
  const connect = clusterConnectorHook();
  if (!connect || state.integrationStatus?.cluster_connected === true) return '';
  try {
    await connect();
    return '';
  } catch (err) {
    return `DX cluster: ${errorText(err)}`;
  }
}

/**
 * Checks the internet and starts the enabled online services. Resolves to {ok, message}: ok false
 * (with the reason) when the connectivity check failed. Never rejects.
 */
export async function autoConnectIntegrationsAtStartup() {
  const config = state.integrationConfig;
  if (enabledInternetModules(config).length === 0) {
    setInternetConnectionStatus(LOCAL_ONLY_LINE, 'local');
    setStatus('Local operation is ready. GPS and local logger functions remain available.');
    await refreshStatusOnce();
    return { ok: true, message: '' };
  }
  setInternetConnectionStatus('Checking internet access…', '');
  setStatus('Checking internet and enabled services…', true);
  try {
    const reply = await hostJSON('/api/connectivity');
    if (reply?.online !== true) throw new Error(reply?.error || 'Internet connection unavailable');
    setProbeOnline(true);
    const warnings = [];
    const providerWarning = reply.provider_online === false ? reply.warning || DEFAULT_PROVIDER_WARNING : '';
    if (providerWarning) {
      warnings.push(providerWarning);
      setInternetConnectionStatus(`Online — general internet access confirmed in ${reply.latency_ms} ms. ${providerWarning}`, 'online-warn');
    } else {
      setInternetConnectionStatus(`Online — ${reply.service} responded in ${reply.latency_ms} ms. Enabled services are starting.`, 'good');
    }
    if (moduleEnabled(config, 'noaa')) warnings.push(await reloadSolar());
    if (moduleEnabled(config, 'dxcluster')) warnings.push(await connectCluster());
    warnings.push(...(await autoConnectSavedCallbooks('startup')));
    await refreshStatusOnce();
    const attention = warnings.filter(Boolean);
    if (attention.length) {
      setInternetConnectionStatus(
        `Online — ${reply.service} responded in ${reply.latency_ms} ms. Some enabled services need attention: ${attention.join('; ')}`,
        'online-warn',
      );
      setStatus('Online services started with warnings.');
    } else {
      setStatus('Enabled online services are ready.');
    }
    return { ok: true, message: '' };
  } catch (err) {
    const message = errorText(err, 'Internet connection unavailable');
    setProbeOnline(false);
    const evidence = activeInternetEvidence(state.integrationStatus);
    if (evidence.length) {
      setInternetConnectionStatus(
        `Online — ${evidence.slice(0, 3).join(', ')} is active even though the startup connectivity probe failed.`,
        'online-warn',
      );
      setStatus('Online service activity confirmed; generic connectivity probe needs attention.');
    } else {
      setInternetConnectionStatus(`Internet check failed — ${message}. Local integrations remain available.`, 'bad');
      setStatus('Internet is unavailable; local functions remain active.');
    }
    return { ok: false, message };
  } finally {
    notifyConnectivityChange();
  }
}
