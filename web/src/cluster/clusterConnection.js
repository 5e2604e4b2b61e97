// Connecting and disconnecting the host's cluster session, the viewer's connection fields, and the
// operator's command line to the node.
import { errorText, hostJSON } from '../connectivity/hostRequest.js';
import { moduleEnabled } from '../connectivity/networkModules.js';
import { $, fieldValue, setFieldValue, setText } from '../core/dom.js';
import { refreshIntegrationStatus } from '../integrations/statusPoll.js';
import { APP_MODE, INTEGRATION_ACTIVE } from '../shell/pageMode.js';
import { setStatus } from '../shell/status.js';
import { state } from '../state/state.js';

export const DEFAULT_CLUSTER_PORT = 7373;
export const MODULE_DISABLED_TEXT = 'Enable DX Cluster Telnet in Integration, then press SAVE before connecting.';
export const BAD_ENDPOINT_TEXT = 'Enter a valid DX cluster host and port.';
const SAVED_PASSWORD_HELP = 'A password is saved encrypted for this user on this computer. Leave the password box blank to use it.';
const NO_PASSWORD_HELP = 'Most public clusters require only your callsign. Enter a password only when that cluster requires one.';

/** The viewer's connection fields: viewer id → the integration form's field it mirrors. */
export const VIEWER_FIELDS = Object.freeze({
  clusterViewerHost: 'clusterHost',
  clusterViewerPort: 'clusterPort',
  clusterViewerLogin: 'clusterLoginName',
  clusterViewerPassword: 'clusterPassword',
  clusterViewerTLS: 'clusterUseTLS',
});

// Viewer fields the operator typed into since the last connect: the redraw after each poll leaves them.
const editedFields = new Set();

/** True in Integration and LAN Mode, where the page may drive the host's cluster session. */
export function clusterModeActive() {
  return INTEGRATION_ACTIVE && (APP_MODE === 'integration' || APP_MODE === 'lan');
}

function trimmed(value) {
  return String(value ?? '').trim();
}

/**
 * The body of a connect request from the fields ({host, port, login, password, tls, postLogin}) and
 * the saved configuration: empty fields fall back to the saved host, port (7373 when neither is a
 * number), login name or station call sign, and post-login text. Throws with the operator's message
 * when the module is not on (saved, or ticked in the module table: `moduleTicked`) or the host and
 * port cannot be used.
 */
export function clusterConnectRequest(fields, config, moduleTicked = false) {
  const host = trimmed(fields.host) || trimmed(config?.dx_cluster_host);
  const portText = trimmed(fields.port) || trimmed(config?.dx_cluster_port);
  const portNumber = portText === '' ? NaN : Number(portText);
  const port = Number.isFinite(portNumber) ? Math.round(portNumber) : DEFAULT_CLUSTER_PORT;
  const login = (trimmed(fields.login) || trimmed(config?.dx_cluster_login_name) || trimmed(config?.callsign)).toUpperCase();
  if (!moduleEnabled(config, 'dxcluster') && !moduleTicked) throw new Error(MODULE_DISABLED_TEXT);
  if (!host || port < 1 || port > 65535) throw new Error(BAD_ENDPOINT_TEXT);
  return {
    host,
    port,
    login_name: login,
    password: String(fields.password ?? ''),
    use_tls: fields.tls === true,
    post_login: trimmed(fields.postLogin) || trimmed(config?.dx_cluster_post_login),
  };
}

function checked(id) {
  return $(id)?.checked === true;
}

/** The connection fields to connect with: the viewer's on the Cluster tab, else the integration form's. */
function connectionFields() {
  const onViewer = typeof document !== 'undefined' && document.body.dataset.activeTab === 'cluster';
  const ids = onViewer ? Object.keys(VIEWER_FIELDS) : Object.values(VIEWER_FIELDS);
  return {
    host: fieldValue(ids[0]),
    port: fieldValue(ids[1]),
    login: fieldValue(ids[2]),
    password: fieldValue(ids[3]),
    tls: checked(ids[4]),
    postLogin: fieldValue('clusterPostLogin'),
  };
}

/** Marks a viewer field as typed into (the redraws leave it until the next connect). */
export function markViewerFieldEdited(id) {
  if (Object.hasOwn(VIEWER_FIELDS, id)) editedFields.add(id);
}

function mayRefill(id) {
  return !editedFields.has(id) && (typeof document === 'undefined' || document.activeElement !== $(id));
}

/**
 * Copies the integration form's cluster settings (or the saved ones) into the viewer's fields, except a
 * field that has the focus or was typed into since the last connect; the viewer's password is emptied
 * on the same terms. The help beside the login says whether a password is saved.
 */
export function syncClusterConnectionFields(config = state.integrationConfig) {
  const values = {
    clusterViewerHost: fieldValue('clusterHost') || trimmed(config?.dx_cluster_host),
    clusterViewerPort: fieldValue('clusterPort') || trimmed(config?.dx_cluster_port) || String(DEFAULT_CLUSTER_PORT),
    clusterViewerLogin: fieldValue('clusterLoginName') || trimmed(config?.dx_cluster_login_name) || trimmed(config?.callsign),
    clusterViewerPassword: '',
  };
  for (const [id, value] of Object.entries(values)) {
    if (mayRefill(id)) setFieldValue(id, value);
  }
  const tls = $('clusterViewerTLS');
  if (tls && mayRefill('clusterViewerTLS')) tls.checked = $('clusterUseTLS') ? checked('clusterUseTLS') : config?.dx_cluster_use_tls === true;
  setText('clusterViewerLoginHelp', config?.dx_cluster_password_saved === true ? SAVED_PASSWORD_HELP : NO_PASSWORD_HELP);
}

/**
 * Connects (`connect` true) or disconnects the host's cluster session, then refreshes the status.
 * Resolves to true; rejects with the reason. Unless `silent`, the operator sees the outcome (status
 * line) or the failure (alert).
 */
export async function clusterAction(connect, silent = false) {
  if (!clusterModeActive()) {
    if (!silent) window.alert('DX cluster control requires Integration or LAN Mode.');
    throw new Error('Integration server is not active');
  }
  try {
    if (connect) {
      const body = clusterConnectRequest(connectionFields(), state.integrationConfig, checked('moduleEnabled_dxcluster'));
      const reply = await hostJSON('/api/dxcluster/connect', { body });
      setFieldValue('clusterViewerPassword', '');
      setFieldValue('clusterPassword', '');
      editedFields.clear();
      if (!silent) setStatus(reply?.message ? `DX cluster: ${reply.message}.` : `DX cluster connection started for ${body.host}:${body.port}.`);
    } else {
      await hostJSON('/api/dxcluster/disconnect', { method: 'POST' });
      if (!silent) setStatus('DX cluster disconnected.');
    }
  } catch (err) {
    if (!silent) window.alert(`DX cluster ${connect ? 'connection' : 'disconnect'} failed:\n\n${errorText(err)}`);
    throw err;
  }
  // The poll's listeners redraw the viewer with the new state.
  await refreshIntegrationStatus(true);
  return true;
}

/** Sends the command line's text to the node; Enter in the line does the same. */
export async function sendClusterCommand() {
  const command = fieldValue('clusterCommandInput').trim();
  if (!command) return;
  if (!clusterModeActive()) {
    window.alert('Cluster commands require Integration or LAN Mode.');
    return;
  }
  try {
    await hostJSON('/api/dxcluster/command', { body: { command } });
  } catch (err) {
    window.alert(`Cluster command failed:\n\n${errorText(err)}`);
    return;
  }
  setFieldValue('clusterCommandInput', '');
  await refreshIntegrationStatus(true);
  setStatus(`Cluster command sent: ${command}`);
}
