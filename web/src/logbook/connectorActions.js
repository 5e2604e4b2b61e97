// What the connector panel's controls do: choose the active logger, save and apply its settings on
// the host, and test the connection with the settings as typed.
import { $ } from '../core/dom.js';
import { refreshIntegrationStatus } from '../integrations/statusPoll.js';
import { loggerDef } from '../integrations/loggerDefs.js';
import { INTEGRATION_ACTIVE } from '../shell/pageMode.js';
import { setStatus } from '../shell/status.js';
import { state } from '../state/state.js';
import { emitStatus } from '../state/statusEvents.js';
import { saveState } from '../state/workspace.js';
import { clearConnectorEdits, collectLoggerModule } from './connectorPanel.js';
import { normalizeLogContact } from './logContact.js';
import { loggerRequest } from './loggerApi.js';
import { renderLogBook } from './renderLogBook.js';

function message(err) {
  return String(err?.message ?? err).trim();
}

/** Shows a connector message in the panel and the status line. */
function showMessage(text) {
  state.loggerConnectorMessage = text;
  renderLogBook();
  setStatus(text);
}

/** Asks the host for the logger settings, statuses and contacts, and follows its active logger. */
export async function loadLoggerConfig() {
  if (!INTEGRATION_ACTIVE) return null;
  try {
    state.loggerConfig = await loggerRequest('/api/logger/config');
    if (typeof state.loggerConfig?.active_logger === 'string' && state.loggerConfig.active_logger) {
      state.activeLogger = loggerDef(state.loggerConfig.active_logger).key;
    }
  } catch (err) {
    console.warn('Logger settings unavailable:', err);
  }
  renderLogBook();
  return state.loggerConfig;
}

/** The operator picked a logger: it becomes the active one and its host contact fills the form. */
export function selectLogger(key) {
  state.activeLogger = loggerDef(key).key;
  const hostContact = state.integrationStatus?.logger_contacts?.[state.activeLogger];
  state.loggerContact = hostContact && typeof hostContact === 'object' ? normalizeLogContact(hostContact) : null;
  state.lastLoggerEventKey = hostContact ? `${state.activeLogger}|${hostContact.updated_at ?? ''}` : '';
  state.loggerConnectorMessage = '';
  state.loggerContactIgnoreBefore = 0;
  clearConnectorEdits();
  renderLogBook();
  saveState();
  // The status strip and the overview name the active logger whichever tab chose it.
  emitStatus();
}

/** Copies saved settings into the page's copies of the configuration. */
function keepSaved(key, autoStart, module) {
  state.loggerConfig = { ...(state.loggerConfig || {}), active_logger: key, auto_start: autoStart };
  if (state.integrationConfig) {
    state.integrationConfig.active_logger = key;
    state.integrationConfig.logger_auto_start = autoStart;
  }
  if (key === 'manual') return;
  for (const holder of [state.loggerConfig, state.integrationConfig]) {
    if (!holder) continue;
    holder.modules = { ...(holder.modules || {}), [key]: { ...module } };
  }
}

/** Saves the selected logger and its settings on the host, which restarts its connectors. */
export async function saveLoggerSettings() {
  if (!INTEGRATION_ACTIVE) {
    window.alert('Logger connectors can be saved only in Integration or LAN Mode.');
    return;
  }
  const key = loggerDef(state.activeLogger).key;
  const module = collectLoggerModule();
  const autoStart = Boolean($('logBookAutoStart')?.checked);
  showMessage('Saving and applying logger settings…');
  try {
    const reply = await loggerRequest('/api/logger/config', { active_logger: key, auto_start: autoStart, module });
    keepSaved(key, autoStart, module);
    clearConnectorEdits();
    state.activeLogger = key;
    const text = String(reply?.message ?? '').trim() || 'Logger settings saved and applied.';
    await refreshIntegrationStatus(true);
    saveState();
    showMessage(text);
  } catch (err) {
    const text = `Save failed: ${message(err)}`;
    showMessage(text);
    window.alert(text);
  }
}

/** Tests the selected logger with the settings as typed (nothing is saved). */
export async function testSelectedLogger() {
  const def = loggerDef(state.activeLogger);
  if (def.key === 'manual') {
    showMessage('Manual analysis is ready; no connector is required.');
    return;
  }
  if (!INTEGRATION_ACTIVE) {
    window.alert('ORVEX must be running to test a logger connector.');
    return;
  }
  state.loggerConnectorMessage = `Testing ${def.label}…`;
  renderLogBook();
  try {
    const reply = await loggerRequest('/api/logger/test', { name: def.key, module: collectLoggerModule() });
    const version = String(reply?.version ?? '').trim();
    state.loggerConnectorMessage = `${String(reply?.message ?? '').trim()}${version ? ` Version ${version}.` : ''}`;
    setStatus(`${def.label} connector test passed.`);
  } catch (err) {
    state.loggerConnectorMessage = `Test failed: ${message(err)}`;
    setStatus(`${def.label} connector test failed.`);
  }
  renderLogBook();
}
