// The fields of the integration settings form and the configuration member each one edits. Filling
// and reading go through an accessor ({get(id), set(id, value)}), so the rules are tested without a
// page. Sections owned by other features add their rows here.

/**
 * Kinds: "text" (trimmed), "upper" (trimmed, upper case), "port" (the number typed; empty: the fallback),
 * "check" (boolean), "select" (the value, else the fallback), "secret" (never filled; sent as typed,
 * and an empty one keeps what the host holds). `fallbackKey` fills an empty field from another member
 * (the cluster login from the station call sign).
 */
export const FORM_FIELDS = Object.freeze([
  { id: 'integrationCallsignInput', key: 'callsign', kind: 'text' },
  { id: 'integrationGridInput', key: 'grid', kind: 'upper' },
  { id: 'autoConnectOnStartInput', key: 'auto_connect_on_start', kind: 'check' },
  { id: 'bindAddressInput', key: 'bind_address', kind: 'text', fallback: '127.0.0.1' },
  { id: 'integrationPortInput', key: 'port', kind: 'port', fallback: 17835 },
  { id: 'allowShackNetworkInput', key: 'allow_shack_network', kind: 'check' },
  { id: 'lanAuthTokenInput', key: 'lan_auth_token', kind: 'secret' },
  { id: 'browserLaunchModeSelect', key: 'browser_launch_mode', kind: 'select', fallback: 'webview2' },
  { id: 'qrzUsernameInput', key: 'qrz_username', kind: 'text' },
  { id: 'qrzPasswordInput', key: 'qrz_password', kind: 'secret' },
  { id: 'rememberQrzPasswordInput', key: 'remember_qrz_password', kind: 'check' },
  { id: 'hamqthUsernameInput', key: 'hamqth_username', kind: 'text' },
  { id: 'hamqthPasswordInput', key: 'hamqth_password', kind: 'secret' },
  { id: 'rememberHamqthPasswordInput', key: 'remember_hamqth_password', kind: 'check' },
  { id: 'preferredCallbookSelect', key: 'preferred_callbook', kind: 'select', fallback: 'auto' },
  { id: 'autoCallbookLookupInput', key: 'auto_callbook_lookup', kind: 'check' },
  { id: 'updateManifestUrlInput', key: 'update_manifest_url', kind: 'text' },
  { id: 'clusterHost', key: 'dx_cluster_host', kind: 'text' },
  { id: 'clusterPort', key: 'dx_cluster_port', kind: 'port', fallback: 7373 },
  { id: 'clusterLoginName', key: 'dx_cluster_login_name', kind: 'upper', fallbackKey: 'callsign' },
  { id: 'clusterPassword', key: 'dx_cluster_password', kind: 'secret' },
  { id: 'rememberClusterPasswordInput', key: 'remember_dx_cluster_password', kind: 'check' },
  { id: 'clusterUseTLS', key: 'dx_cluster_use_tls', kind: 'check' },
  { id: 'clusterPostLogin', key: 'dx_cluster_post_login', kind: 'text' },
]);

/** The check box that asks the host to remove the stored station token. */
export const CLEAR_TOKEN_ID = 'clearLanTokenInput';

/** Puts a configuration into the fields; secret fields are always left empty. */
export function fillFields(config, access, fields = FORM_FIELDS) {
  for (const f of fields) {
    const value = config?.[f.key];
    switch (f.kind) {
      case 'check':
        access.set(f.id, value === true);
        break;
      case 'secret':
        access.set(f.id, '');
        break;
      case 'port':
        access.set(f.id, String(Number.isInteger(value) && value > 0 ? value : f.fallback));
        break;
      default: {
        const other = f.fallbackKey ? config?.[f.fallbackKey] : undefined;
        const fallback = typeof other === 'string' && other !== '' ? other : (f.fallback ?? '');
        access.set(f.id, typeof value === 'string' && value !== '' ? value : fallback);
      }
    }
  }
  access.set(CLEAR_TOKEN_ID, false);
}

/** The members the fields hold, as the host takes them. */
export function readFields(access, fields = FORM_FIELDS) {
  const out = {};
  for (const f of fields) {
    const raw = access.get(f.id);
    switch (f.kind) {
      case 'check':
        out[f.key] = raw === true;
        break;
      case 'secret':
        out[f.key] = String(raw ?? '');
        break;
      case 'port': {
        // An empty field takes the usual port; anything typed goes as typed, so that a port out of
        // range is refused by the checks rather than quietly replaced.
        const text = String(raw ?? '').trim();
        const n = Number(text);
        out[f.key] = text === '' ? f.fallback : Number.isFinite(n) ? n : text;
        break;
      }
      case 'upper':
        out[f.key] = String(raw ?? '').trim().toUpperCase();
        break;
      case 'select':
        out[f.key] = String(raw ?? '') || f.fallback;
        break;
      default:
        out[f.key] = String(raw ?? '').trim();
    }
  }
  return out;
}
