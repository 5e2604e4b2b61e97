// Saving the integration settings: check, send, take the host's answer, then bring the enabled
// services up again with the new settings and report what needs attention.
import { autoConnectSavedCallbooks } from '../connectivity/callbookAutoConnect.js';
import { refreshStatusOnce } from '../connectivity/connectionStatus.js';
import { lastConnectivityProbeOnline } from '../connectivity/connectivityState.js';
import { errorText, hostJSON } from '../connectivity/hostRequest.js';
import { callbookLoginTester, notifyCallbookStatusChange } from '../connectivity/integrationHooks.js';
import { moduleEnabled } from '../connectivity/networkModules.js';
import { autoConnectIntegrationsAtStartup } from '../connectivity/startup.js';
import { $ } from '../core/dom.js';
import { INTEGRATION_ACTIVE } from '../shell/pageMode.js';
import { setStatus } from '../shell/status.js';
import { state } from '../state/state.js';
import { resetUpdateCard } from '../update/updateCenter.js';
import { clusterSettingsProblem, collectIntegrationConfig, integrationFieldProblem, integrationSaveProblem } from './collectConfig.js';
import { clearSecretFields, configLoadedFromHost, markIntegrationDirty, pageFields, setApplyStatus } from './formState.js';
import { modulePortProblem } from './moduleTable.js';
import { loadNetworkAdapters } from './networkAdapters.js';

const CALLBOOKS = [
  ['qrz', 'QRZ XML'],
  ['hamqth', 'HamQTH'],
];

/**
 * The working configuration after a save: what was sent, with the token and passwords never kept in
 * the page. A token counts as saved when one was typed or one was saved and not removed; a password
 * when its remember flag is set and one was typed or saved before.
 */
export function configAfterSave(sent, previous) {
  const next = structuredClone(sent);
  const tokenTyped = next.lan_auth_token !== '';
  next.lan_auth_token_saved = tokenTyped || (previous?.lan_auth_token_saved === true && next.lan_auth_token_clear !== true);
  for (const service of ['qrz', 'hamqth', 'dx_cluster']) {
    const typed = String(next[`${service}_password`] ?? '') !== '';
    next[`${service}_password_saved`] =
      next[`remember_${service}_password`] === true && (typed || previous?.[`${service}_password_saved`] === true);
    delete next[`${service}_password`];
  }
  delete next.lan_auth_token;
  delete next.lan_auth_token_clear;
  return next;
}

/** The per-callbook outcome after a save: [warnings, messages]. `sent` still holds typed passwords. */
async function checkCallbooks(sent, previous) {
  const warnings = [];
  const messages = [];
  for (const [service, label] of CALLBOOKS) {
    if (!moduleEnabled(sent, service)) continue;
    const user = String(sent[`${service}_username`] ?? '').trim();
    const typed = String(sent[`${service}_password`] ?? '') !== '';
    if (!user || !(typed || previous?.[`${service}_password_saved`] === true)) {
      warnings.push(`${label} is enabled but credentials are incomplete.`);
      continue;
    }
    const changed =
      user !== String(previous?.[`${service}_username`] ?? '').trim() ||
      typed ||
      sent[`remember_${service}_password`] !== previous?.[`remember_${service}_password`];
    const test = callbookLoginTester();
    if (changed && test) {
      try {
        await test(service);
        messages.push(`${label} credentials verified.`);
      } catch (err) {
        warnings.push(`${label}: ${errorText(err)}`);
      }
    } else if (!changed) {
      messages.push(`${label} enabled; saved credentials retained and automatic session startup is active.`);
    }
  }
  return [warnings, messages];
}

/** After a save: the online services again, then each enabled callbook's credentials. */
export async function applyEnabledServicesAfterSave(sent, previous) {
  setApplyStatus('Applying enabled services…');
  const warnings = [];
  const messages = [];
  const started = await autoConnectIntegrationsAtStartup();
  if (started.ok) {
    messages.push('Connectivity and enabled-service state refreshed.');
  } else {
    warnings.push(`Connectivity: ${started.message}`);
  }
  const [callbookWarnings, callbookMessages] = await checkCallbooks(sent, previous);
  warnings.push(...callbookWarnings);
  messages.push(...callbookMessages);
  return { warnings, messages };
}

/** Outlines the form field a refusal is about and clears the outline of every other. */
function markInvalidField(id) {
  if (typeof document === 'undefined') return;
  for (const el of document.querySelectorAll('#tab-integrations .invalid, #gpsStaleSeconds.invalid')) el.classList.remove('invalid');
  const el = id ? $(id) : null;
  if (el) {
    el.classList.add('invalid');
    el.setAttribute('aria-invalid', 'true');
  }
}

const NOT_LOADED = 'The integration settings were not read from the host at start-up; reload the page before saving.';

/** The form as it would be sent, the working configuration it came from, and why it must not be sent
 *  (empty when it may). */
function prepareSave() {
  const previous = structuredClone(state.integrationConfig ?? {});
  const sent = collectIntegrationConfig(previous, pageFields);
  const field = integrationFieldProblem(sent);
  markInvalidField(field?.id ?? null);
  const problem =
    (configLoadedFromHost() ? '' : NOT_LOADED) ||
    (field?.message ?? '') ||
    integrationSaveProblem(sent, { tokenSaved: previous.lan_auth_token_saved === true }) ||
    modulePortProblem(sent.modules) ||
    clusterSettingsProblem(sent);
  return { previous, sent, problem };
}

/** The host took `sent`: it becomes the working configuration, the form is clean, and what the page
 *  cached under the old settings is dropped. */
function takeSaved(sent, previous) {
  state.integrationConfig = configAfterSave(sent, previous);
  markIntegrationDirty(false);
  state.callbookCache = new Map();
  state.callbookPending = new Map();
  state.lastAutoLookupCall = '';
  resetUpdateCard();
}

/**
 * Sends the whole form as it stands, with SAVE's checks, and takes the host's answer as SAVE does, without
 * bringing the services up again (the GPS panel's Save GPS Settings). Resolves to the host's reply;
 * rejects with the reason the form was not sent or the host's error.
 */
export async function postIntegrationForm() {
  const { previous, sent, problem } = prepareSave();
  if (problem) throw new Error(problem);
  const reply = await hostJSON('/api/config', { body: sent });
  takeSaved(sent, previous);
  clearSecretFields();
  return reply;
}

/** SAVE: checks the form, sends it, applies it. Failures leave the form dirty and say why. */
export async function saveIntegrationConfig() {
  if (!INTEGRATION_ACTIVE) {
    window.alert('Connectivity settings are available only while ORVEX is running.');
    return;
  }
  const { previous, sent, problem } = prepareSave();
  if (problem) {
    window.alert(problem);
    return;
  }
  const button = $('saveIntegrationBtn');
  if (button) button.disabled = true;
  setApplyStatus('Saving settings…');
  setStatus('Saving and applying connectivity settings…', true);
  const tab = document.body.dataset.activeTab;
  const scroll = window.scrollY;
  try {
    const reply = await hostJSON('/api/config', { body: sent });
    takeSaved(sent, previous);
    const replyMessage = reply?.message || 'Connectivity settings saved and applied.';
    // The host dropped a session whose settings changed; the status still says connected until the
    // next poll, and the start-up connect below would take it at its word.
    if (reply?.cluster_reconnect_required === true && state.integrationStatus) state.integrationStatus.cluster_connected = false;
    setApplyStatus(replyMessage);

    const { warnings, messages } = await applyEnabledServicesAfterSave(sent, previous);
    if (lastConnectivityProbeOnline === true && state.integrationConfig.auto_connect_on_start !== false) {
      warnings.push(...(await autoConnectSavedCallbooks('settings-save')));
    }
    await refreshStatusOnce();
    // The listener was applied again with the saved adapter: its list and status are the host's now.
    await loadNetworkAdapters();
    notifyCallbookStatusChange();
    if (tab && document.body.dataset.activeTab !== tab) document.querySelector(`.tabbar .tab[data-tab="${tab}"]`)?.click();
    window.scrollTo({ top: scroll });

    clearSecretFields();
    setApplyStatus(warnings.length ? `SAVE completed with ${warnings.length} warning(s).` : 'Saved and applied.');
    // One line per message: run together they read as one garbled sentence.
    setStatus([replyMessage, ...messages, ...warnings].join('\n'));
  } catch (err) {
    setStatus('SAVE failed.');
    markIntegrationDirty(true);
    setApplyStatus('SAVE failed.');
    window.alert(`Could not save and apply connectivity settings:\n\n${errorText(err)}`);
  }
}
