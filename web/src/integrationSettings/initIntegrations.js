// Start-up of the Integration Center's settings form: the mode it runs in, the host's configuration,
// and then the online services and the connectivity monitor.
import { applyNetworkEvidence, refreshStatusOnce, setInternetConnectionStatus } from '../connectivity/connectionStatus.js';
import { setHeaderConnection } from '../connectivity/headerConnection.js';
import { hostJSON } from '../connectivity/hostRequest.js';
import {
  notifyCallbookStatusChange, onStatusApplied, onStatusRefresh, runIntegrationsReady,
} from '../connectivity/integrationHooks.js';
import { refreshInternetConnectivity, startConnectivityMonitor } from '../connectivity/monitor.js';
import { autoConnectIntegrationsAtStartup } from '../connectivity/startup.js';
import { $, setText } from '../core/dom.js';
import { populateGPSControls } from '../gps/gpsControls.js';
import { addStatusListener, refreshIntegrationStatus, startIntegrationStatusPoll } from '../integrations/index.js';
import { syncOperatingModeSelector } from '../shell/operatingMode.js';
import { APP_MODE, INTEGRATION_ACTIVE } from '../shell/pageMode.js';
import { setStatus } from '../shell/status.js';
import { state } from '../state/state.js';
import { initUpdateCenter } from '../update/updateCenter.js';
import { blankIntegrationConfig } from './blankConfig.js';
import { fillFields } from './formFields.js';
import { FORM_SECTIONS } from './formMarkup.js';
import {
  clearSecretFields, markConfigLoadedFromHost, markIntegrationDirty, onFormChange, pageFields, setIntegrationControlsDisabled,
} from './formState.js';
import { moduleTableHtml, updateModuleContacts } from './moduleTable.js';
import { loadNetworkAdapters, renderLANRemoteStatus, syncAdapterSelector, wireAdapterSelector } from './networkAdapters.js';
import { saveIntegrationConfig } from './saveConfig.js';

const MODE_TEXTS = {
  safe: ['Safe Mode', 'Safe Mode: all external connections are disabled for this session.'],
  lan: ['LAN Mode', 'LAN Mode: enabled integrations may connect and authenticated shack-LAN access may be exposed on the selected adapter.'],
  integration: ['Integration Mode', 'Integration Mode: enabled integrations may connect; remote shack-LAN access is disabled.'],
};
const OFFLINE_TEXT =
  'Local / Offline Mode: all online, logger-network, cluster, callbook, update, and LAN connections are disabled.';

/** Draws the module table from the working configuration and the last status. */
export function renderModuleTable() {
  const body = $('integrationServices');
  if (body) body.innerHTML = moduleTableHtml(state.integrationConfig, state.integrationStatus);
}

/** Fills the form, and the GPS panel's settings controls that it sends, from the working configuration
 *  and marks it clean. A stored secret is never shown; its field says that one is saved. */
export function populateIntegrationForm() {
  fillFields(state.integrationConfig, pageFields);
  syncAdapterSelector();
  clearSecretFields();
  renderModuleTable();
  populateGPSControls();
  markIntegrationDirty(false);
}

/** Reset: the form again as last saved. */
export function resetIntegrationForm() {
  populateIntegrationForm();
  $('integrationApplyStatus').textContent = 'Unsaved changes discarded.';
  setStatus('Integration settings restored to the last saved values.');
}

function drawForm() {
  for (const [id, html] of Object.entries(FORM_SECTIONS)) {
    const el = $(id);
    if (el) el.innerHTML = html;
  }
  renderModuleTable();
  onFormChange(() => markIntegrationDirty(true));
  wireAdapterSelector();
  initUpdateCenter();
  $('saveIntegrationBtn')?.addEventListener('click', () => saveIntegrationConfig());
  $('resetIntegrationBtn')?.addEventListener('click', resetIntegrationForm);
  $('checkInternetBtn')?.addEventListener('click', () => refreshInternetConnectivity(false));
  onStatusApplied((status) => updateModuleContacts($('integrationModuleTable'), status));
  // Every status reply ends with the network evidence; a single refresh goes through the poll's own.
  addStatusListener(() => {
    applyNetworkEvidence();
    renderLANRemoteStatus();
  });
  onStatusRefresh(() => refreshIntegrationStatus(true));
}

function showMode(badge, text) {
  setText('integrationModeBadge', badge);
  setText('integrationModeText', text);
}

/** Marks the end of the start-up sequence (browser tests wait for it). */
function startupDone() {
  if (typeof document !== 'undefined') document.body.dataset.integrations = 'ready';
}

/**
 * Starts the integration form: the defaults, the mode, then the host's configuration; online services
 * start unless Safe Mode or the configuration says not to; the status poll and the connectivity monitor
 * follow. A page opened from disk shows the form switched off.
 */
export async function initIntegrations() {
  state.integrationConfig = blankIntegrationConfig();
  drawForm();
  syncOperatingModeSelector();
  fillFields(state.integrationConfig, pageFields);

  if (!INTEGRATION_ACTIVE || APP_MODE === 'offline') {
    state.integrationConfig = null;
    state.integrationStatus = null;
    state.integrationEvents = [];
    showMode('Local', OFFLINE_TEXT);
    setHeaderConnection('offline', 'Network disabled', false);
    setInternetConnectionStatus('Network disabled in Local / Offline Mode.', '');
    setIntegrationControlsDisabled(true);
    startupDone();
    return;
  }
  const [badge, sentence] = MODE_TEXTS[APP_MODE] ?? MODE_TEXTS.integration;
  showMode(badge, sentence);
  setHeaderConnection(APP_MODE === 'safe' ? 'safe' : APP_MODE === 'lan' ? 'lan' : 'integration', APP_MODE === 'safe' ? 'Network disabled' : 'Checking', false);

  try {
    state.integrationConfig = await hostJSON('/api/config');
  } catch (err) {
    setInternetConnectionStatus(`Integration/LAN local API unavailable: ${String(err?.message ?? err).trim()}`, 'bad');
    setIntegrationControlsDisabled(true);
    startupDone();
    return;
  }
  markConfigLoadedFromHost();
  state.activeLogger = state.integrationConfig.active_logger || 'manual';
  populateIntegrationForm();
  await loadNetworkAdapters();
  await refreshStatusOnce();
  notifyCallbookStatusChange();
  if (APP_MODE !== 'safe' && state.integrationConfig.auto_connect_on_start !== false) {
    await autoConnectIntegrationsAtStartup();
  } else {
    setInternetConnectionStatus(
      APP_MODE === 'safe'
        ? 'Safe Mode keeps internet services disabled for this session.'
        : 'Automatic internet startup is disabled. Enable the desired services and press SAVE.',
      '',
    );
  }
  startIntegrationStatusPoll();
  runIntegrationsReady(state.integrationConfig);
  startConnectivityMonitor();
  startupDone();
}
