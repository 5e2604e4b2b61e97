// The shack-network adapter selector and the LAN status line of the Network / LAN card. The host lists
// the adapters it may bind; the selector fills the bind-address field, and the status line says whether
// other computers of the station can reach this one now.
import { errorText, hostJSON } from '../connectivity/hostRequest.js';
import { $, esc } from '../core/dom.js';
import { state } from '../state/state.js';

/** The address of the "Local setup only" entry: the loopback listener alone. */
export const LOCAL_ONLY_ADDRESS = '127.0.0.1';

/** The last adapter reply ({ adapters, configured, remote_ready, remote_bind, warning }), or null. */
let lastAdapters = null;

/**
 * The selector's entries and selection for an adapter reply (null: the list could not be read). The
 * first entry is always "Local setup only"; the selection is the reply's configured address, else the
 * configuration's bind address, else 127.0.0.1. A saved adapter address that is not active now keeps
 * an entry of its own, marked so, so that saving other settings never replaces it with 127.0.0.1.
 */
export function adapterChoices(reply, config) {
  if (!reply) {
    return { options: [{ value: LOCAL_ONLY_ADDRESS, label: 'Local setup only (adapter list unavailable)' }], selected: LOCAL_ONLY_ADDRESS };
  }
  const options = [{ value: LOCAL_ONLY_ADDRESS, label: 'Local setup only' }];
  for (const a of Array.isArray(reply.adapters) ? reply.adapters : []) {
    const address = String(a?.address ?? '');
    if (!address) continue;
    options.push({ value: address, label: `${a.name ?? ''} — ${address}${a.recommended ? ' (recommended)' : ''}` });
  }
  const wanted = bareAddress(reply.configured || config?.bind_address || LOCAL_ONLY_ADDRESS);
  if (!options.some((o) => o.value === wanted) && !LOOPBACK.has(wanted.toLowerCase()) && !ALL_INTERFACES.has(wanted)) {
    options.push({ value: wanted, label: `${wanted} (not active on this computer)` });
  }
  const selected = options.some((o) => o.value === wanted) ? wanted : LOCAL_ONLY_ADDRESS;
  return { options, selected };
}

const LOOPBACK = new Set(['127.0.0.1', '::1', 'localhost']);
const ALL_INTERFACES = new Set(['', '0.0.0.0', '::']);

function bareAddress(text) {
  const s = String(text ?? '').trim();
  return s.startsWith('[') && s.endsWith(']') ? s.slice(1, -1) : s;
}

/**
 * The LAN status notice: { kind: "good" | "warn" | "", text }. `reply` is the adapter reply (or a
 * stand-in carrying only `warning` when the list failed), `config` the working configuration and
 * `status` the last /api/status reply.
 */
export function lanStatusNotice(reply, config, status) {
  if (reply?.remote_ready === true) {
    return {
      kind: 'good',
      text: `Authenticated shack-network access is active at http://${reply.remote_bind}. Local operation remains available on this computer.`,
    };
  }
  if (config?.allow_shack_network === true) {
    const why = reply?.warning || status?.lan_warning || 'Select an active adapter, enter a station token, and save settings.';
    return { kind: 'warn', text: `Shack-network access is enabled but not active. ${why}` };
  }
  return { kind: '', text: 'Shack-network access is off. Local operation and enabled online services remain available.' };
}

/** Draws the status line from the last adapter reply. */
export function renderLANRemoteStatus(reply = lastAdapters) {
  const el = $('lanRemoteStatus');
  if (!el) return;
  const notice = lanStatusNotice(reply, state.integrationConfig, state.integrationStatus);
  el.textContent = notice.text;
  el.classList.remove('good', 'warn');
  if (notice.kind) el.classList.add(notice.kind);
}

// `fillField`: the bind-address field takes the selection. Not when the list could not be read: the
// field then keeps the saved address, so that a save of other settings does not replace it.
function drawSelector({ options, selected }, fillField = true) {
  const select = $('bindAdapterSelect');
  if (select) {
    select.innerHTML = options.map((o) => `<option value="${esc(o.value)}">${esc(o.label)}</option>`).join('');
    select.value = selected;
  }
  const list = $('bindAddressChoices');
  if (list) list.innerHTML = options.map((o) => `<option value="${esc(o.value)}" label="${esc(o.label)}"></option>`).join('');
  const field = $('bindAddressInput');
  if (field && fillField) field.value = selected;
}

/** Asks the host for its adapters and draws the selector and the status line. Never rejects. */
export async function loadNetworkAdapters() {
  try {
    lastAdapters = await hostJSON('/api/network/adapters');
    drawSelector(adapterChoices(lastAdapters, state.integrationConfig));
  } catch (err) {
    lastAdapters = { remote_ready: false, warning: `Adapter enumeration failed: ${errorText(err)}` };
    drawSelector(adapterChoices(null, state.integrationConfig), false);
  }
  renderLANRemoteStatus();
}

/** Moves the selector to the bind-address field's address when the list holds it. */
export function syncAdapterSelector() {
  const select = $('bindAdapterSelect');
  const want = bareAddress($('bindAddressInput')?.value);
  if (select && [...select.options].some((o) => o.value === want)) select.value = want;
}

/** The selector writes its address into the bind-address field; typing an address the list holds
 *  moves the selector along. */
export function wireAdapterSelector() {
  const select = $('bindAdapterSelect');
  select?.addEventListener('change', () => {
    const field = $('bindAddressInput');
    if (field) field.value = select.value;
  });
  $('bindAddressInput')?.addEventListener('input', syncAdapterSelector);
}
