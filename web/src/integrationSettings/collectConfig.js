// The configuration the form sends: every member of the working configuration carried through, the
// form's fields and module table over it. Pure: the fields come through an accessor.
import { validCallsign } from '../callbook/callsign.js';
import { checkField } from '../core/fieldRanges.js';
import { validMaidenheadGrid } from '../geo/maidenhead.js';
import { gpsSettingsFromControls } from '../gps/gpsSettings.js';
import { PAGE_MODULE_DEFAULTS } from './blankConfig.js';
import { CLEAR_TOKEN_ID, readFields } from './formFields.js';
import { readModuleTable } from './moduleTable.js';

/**
 * Builds the configuration to POST from the working configuration and the form. The station token and
 * the passwords are sent only when typed (empty keeps what the host holds); clearing the token is the
 * explicit `lan_auth_token_clear`. The stored browser-launch preference is kept as selected. The GPS
 * members come from the GPS panel's controls (the working values, or 4800 and 15, where a control is
 * missing); members edited elsewhere (logger, cluster) pass through unchanged.
 */
export function collectIntegrationConfig(working, access) {
  const out = structuredClone(working ?? {});
  delete out.lan_auth_token_saved;
  delete out.lan_auth_token_clear;
  Object.assign(out, readFields(access));
  out.lan_auth_token = out.lan_auth_token.trim();
  if (access.get(CLEAR_TOKEN_ID) === true && out.lan_auth_token === '') out.lan_auth_token_clear = true;

  const previous = working?.modules ?? {};
  const modules = {};
  for (const key of Object.keys(previous)) {
    if (Object.hasOwn(PAGE_MODULE_DEFAULTS, key)) modules[key] = structuredClone(previous[key]);
  }
  out.modules = { ...modules, ...readModuleTable(access, previous) };
  out.browser_preference_version = 3;
  return Object.assign(out, gpsSettingsFromControls(working ?? {}, access));
}

const ALL_INTERFACES = ['0.0.0.0', '::', '[::]'];
const LOOPBACK = ['127.0.0.1', '::1', '[::1]'];

/**
 * Why the configuration must not be sent, or empty: all-interface binding, shack-network access on a
 * loopback address or without a station token (typed, or stored and not being cleared).
 */
export function integrationSaveProblem(config, { tokenSaved = false } = {}) {
  const bind = String(config?.bind_address ?? '').trim().toLowerCase();
  if (ALL_INTERFACES.includes(bind)) {
    return 'All-interface binding is not allowed. Choose 127.0.0.1 for local use or a specific shack-network adapter address.';
  }
  if (config?.allow_shack_network === true) {
    if (LOOPBACK.includes(bind)) return 'Select a specific active shack-network adapter before enabling remote access.';
    const hasToken = config.lan_auth_token !== '' || (tokenSaved && config.lan_auth_token_clear !== true);
    if (!hasToken) return 'Enter a station access token before enabling shack-network access.';
  }
  return '';
}

// A host name or address as typed: letters, digits, dots, hyphens, and the colons and brackets of IPv6.
const CLUSTER_HOST = /^(?:[A-Za-z0-9](?:[A-Za-z0-9-]*[A-Za-z0-9])?\.?)+$|^\[?[0-9A-Fa-f:.]+\]?$/;

/**
 * Why the cluster settings must not be sent, or empty: a host that is not a name or address (a pasted
 * "telnet://" address, blanks), no host while the module is on, a port outside 1-65535, or a login of
 * more than one word (the node takes the first line as the login).
 */
export function clusterSettingsProblem(config) {
  const host = String(config?.dx_cluster_host ?? '').trim();
  const port = config?.dx_cluster_port;
  if (host && !CLUSTER_HOST.test(host)) return 'Enter the DX cluster host as a name or address only, such as dxc.example.org.';
  if (!host && config?.modules?.dxcluster?.enabled === true) return 'Enter a valid DX cluster host and port.';
  if (!Number.isInteger(port) || port < 1 || port > 65535) return 'DX cluster port must be a whole number from 1 to 65535.';
  if (/\s/.test(String(config?.dx_cluster_login_name ?? '').trim())) return 'Enter the DX cluster login as one word, normally your callsign.';
  return '';
}

const LOOPBACK_HOSTS = ['127.0.0.1', 'localhost', '[::1]'];

/** An update manifest address: empty (no checks), an https address, or http on this computer only (a
 *  local mirror), as the host itself accepts. */
function updateURLProblem(text) {
  if (!text) return '';
  let url;
  try {
    url = new URL(text);
  } catch {
    url = null;
  }
  const ok = url?.hostname && (url.protocol === 'https:' || (url.protocol === 'http:' && LOOPBACK_HOSTS.includes(url.hostname.toLowerCase())));
  return ok ? '' : `Update address must be an https:// address (got “${text}”).`;
}

/**
 * The first member of the form the host must not be sent, as {id (the field), message}, or null: the
 * server port (1024–65535: no privileged port), the cluster port (1–65535), the GPS stale time, the
 * grid and call sign (empty or valid), and the update address (empty or https).
 */
export function integrationFieldProblem(config) {
  const checks = [
    ['integrationPortInput', () => checkField('server_port', config?.port, { label: 'Server port' })],
    ['clusterPort', () => checkField('peer_port', config?.dx_cluster_port, { label: 'DX cluster port' })],
    ['gpsStaleSeconds', () => checkField('gps_stale_s', config?.gps_stale_seconds)],
  ];
  for (const [id, check] of checks) {
    const result = check();
    if (!result.ok) return { id, message: result.message };
  }
  const grid = String(config?.grid ?? '').trim();
  if (grid && !validMaidenheadGrid(grid)) {
    return { id: 'integrationGridInput', message: `Grid “${grid}” is not a locator: two letters A–R, two digits, then optionally two letters A–X (FN31, FN31pr).` };
  }
  const call = String(config?.callsign ?? '').trim();
  if (call && !validCallsign(call)) {
    return { id: 'integrationCallsignInput', message: `Call sign “${call}” is not a call sign: letters and digits with at least one of each, parts joined by “/” (K1ABC, DL/K1ABC/P).` };
  }
  const url = updateURLProblem(String(config?.update_manifest_url ?? '').trim());
  return url ? { id: 'updateManifestUrlInput', message: url } : null;
}
