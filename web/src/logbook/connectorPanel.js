// The logger connector panel: the selected logger's settings, its live status badge and what the
// operator may do with it. The status words decide the badge and whether write-back is offered.
import { $, setFieldValue, setText } from '../core/dom.js';
import { loggerDef } from '../integrations/loggerDefs.js';
import { INTEGRATION_ACTIVE } from '../shell/pageMode.js';
import { state } from '../state/state.js';

const GOOD_WORDS = /\b(connected|receiving|listening|ready)\b/i;
const FAILURE_WORDS = /failed|stopped|disabled|offline/i;
const WRITE_BACK_WORDS = /\b(connected|receiving)\b/i;
/** Loggers the host can write a call and grid into. */
export const WRITE_BACK_KEYS = Object.freeze(['n3fjp', 'fldigi']);

function moduleOf(key) {
  return state.integrationConfig?.modules?.[key] ?? state.loggerConfig?.modules?.[key] ?? null;
}

/** The connector module as the panel edits it, from the saved settings or else the definition. */
export function logConnectorModule(key = state.activeLogger) {
  const def = loggerDef(key);
  const saved = moduleOf(def.key) || {};
  return {
    enabled: def.key !== 'manual' && saved.enabled === true,
    address: String(saved.address ?? '').trim() || def.address,
    port: Number(saved.port) > 0 ? Number(saved.port) : def.port,
    path: String(saved.path ?? ''),
    poll_ms: Number(saved.poll_ms) > 0 ? Number(saved.poll_ms) : def.poll || 1500,
    protocol: def.kind,
  };
}

/** The last logger statuses the host reported (key → text), from the status poll or the settings. */
export function hostLoggerStatuses() {
  return state.integrationStatus?.logger_status ?? state.loggerConfig?.status ?? {};
}

/** The status text of a logger: the host's, else "offline" without a host, "ready" or "disabled". */
export function connectorStatusText(key, statuses, enabled, integration = INTEGRATION_ACTIVE) {
  const reported = statuses?.[key];
  if (typeof reported === 'string' && reported) return reported;
  if (!integration) return 'offline';
  return key === 'manual' || enabled ? 'ready' : 'disabled';
}

/**
 * The badge {text, cls}: "Manual" (good) for Manual; else the status, good when it says connected,
 * receiving, listening or ready (as words: "disconnected" is not good) and no failure word, warn for
 * any other enabled connector.
 */
export function connectorBadge(key, text, enabled) {
  if (key === 'manual') return { text: 'Manual', cls: 'good' };
  if (GOOD_WORDS.test(text) && !FAILURE_WORDS.test(text)) return { text, cls: 'good' };
  return { text, cls: enabled ? 'warn' : '' };
}

/** Whether write-back is offered: a host, N3FJP or FLDigi, enabled, and live (connected/receiving). */
export function sendAllowed(key, text, enabled, integration = INTEGRATION_ACTIVE) {
  return integration && WRITE_BACK_KEYS.includes(key) && enabled && WRITE_BACK_WORDS.test(text) && !FAILURE_WORDS.test(text);
}

/** The note under the panel for a logger. */
export function behaviorNote(key) {
  if (key === 'manual') {
    return 'Enter a callsign plus a grid or complete place name, then analyze. Callbook enrichment requires Integration or LAN Mode.';
  }
  return `${loggerDef(key).label} is the selected live source. Only the operator-controlled Call/Grid button can write back, and only for N3FJP or FLDigi.`;
}

// Fields the operator changed since the panel was last filled from saved settings. Redraws (every
// status poll, every live contact) leave them, and the field that has focus, as the operator left them.
const editedFields = new Set();
export const CONNECTOR_FIELD_IDS = Object.freeze(['logBookEnabled', 'logBookAddress', 'logBookPort', 'logBookPath', 'logBookPoll', 'logBookAutoStart']);
export const CONNECTOR_UNSAVED_TEXT = 'Unsaved changes: press Save to apply them.';

/** Records that the operator changed a field of the panel. */
export function markConnectorEdited(id) {
  if (CONNECTOR_FIELD_IDS.includes(id)) editedFields.add(id);
}

/** Forgets the operator's edits (after a save, or another logger chosen). */
export function clearConnectorEdits() {
  editedFields.clear();
}

/** True while a field of the panel holds a change not yet saved. */
export function connectorHasEdits() {
  return editedFields.size > 0;
}

function operatorsField(el) {
  return editedFields.has(el.id) || (typeof document !== 'undefined' && document.activeElement === el);
}

function fill(id, value) {
  const el = $(id);
  if (!el || operatorsField(el)) return;
  if (el.type === 'checkbox') {
    el.checked = value === true;
  } else {
    setFieldValue(id, value);
  }
}

function show(id, visible) {
  const el = $(id);
  if (el) el.hidden = !visible;
}

function disable(ids, disabled) {
  for (const id of ids) {
    const el = $(id);
    if (el) el.disabled = disabled;
  }
}

/** Redraws the panel for the selected logger from the saved settings and the last status. */
export function renderLogBookConnector() {
  const def = loggerDef(state.activeLogger);
  const key = def.key;
  const module = logConnectorModule(key);
  const text = connectorStatusText(key, hostLoggerStatuses(), module.enabled);
  setFieldValue('logBookSoftware', key);
  setText('logBookConnectorTitle', def.label);
  setText('logBookConnectorHelp', def.help);
  fill('logBookEnabled', module.enabled);
  fill('logBookAddress', module.address);
  fill('logBookPort', module.port > 0 ? String(module.port) : '');
  fill('logBookPath', module.path);
  fill('logBookPoll', String(module.poll_ms));
  const autoStart = state.integrationConfig?.logger_auto_start ?? state.loggerConfig?.auto_start;
  fill('logBookAutoStart', autoStart !== false);

  show('logBookPathField', def.kind === 'file');
  show('logBookAddressField', def.kind !== 'manual' && def.kind !== 'file');
  show('logBookPortField', def.kind !== 'manual' && def.kind !== 'file');
  show('logBookPollField', def.kind === 'xmlrpc' || def.kind === 'file');
  const off = !INTEGRATION_ACTIVE;
  disable(['logBookSoftware', 'logBookEnabled', 'logBookAddress', 'logBookPort', 'logBookPath', 'logBookPoll', 'logBookAutoStart', 'logBookSaveBtn'], off);
  disable(['logBookTestBtn'], off && key !== 'manual');

  const badge = connectorBadge(key, text, module.enabled);
  const el = setText('logBookStatusBadge', badge.text);
  if (el) el.className = `badge ${badge.cls}`.trim();
  disable(['logSendBtn'], !sendAllowed(key, text, module.enabled));
  setText('logBookBehaviorNote', behaviorNote(key));
  const unsaved = connectorHasEdits() ? ` ${CONNECTOR_UNSAVED_TEXT}` : '';
  setText('logBookConnectorOutput', (state.loggerConnectorMessage || `${def.label}: ${text}.`) + unsaved);
}

/** The module the form describes now: what Save and Test send. */
export function collectLoggerModule() {
  const def = loggerDef(state.activeLogger);
  const port = Math.trunc(Number($('logBookPort')?.value));
  const poll = Math.trunc(Number($('logBookPoll')?.value));
  return {
    enabled: def.key !== 'manual' && Boolean($('logBookEnabled')?.checked),
    address: String($('logBookAddress')?.value ?? '').trim() || def.address,
    port: Number.isFinite(port) && port > 0 ? port : def.port,
    path: String($('logBookPath')?.value ?? '').trim(),
    poll_ms: Number.isFinite(poll) && poll >= 500 ? poll : def.poll || 1500,
    protocol: def.kind,
  };
}
