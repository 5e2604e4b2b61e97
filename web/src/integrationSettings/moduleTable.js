// The network-module table: a switch per module, the listen address and port of the UDP inputs, when
// each was last heard from, and what it is for.
import { esc } from '../core/dom.js';
import { NETWORK_MODULES } from '../connectivity/networkModules.js';

const id = (what, key) => `module${what}_${key}`;

/** The last contact of a module as the status shows it, else "Never". */
export function lastContactText(status, key) {
  const at = status?.last_contact?.[key];
  return typeof at === 'string' && at ? at.replace('T', ' ').replace(/Z$/, ' UTC') : 'Never';
}

/** HTML of the table for a configuration and the last status reply. */
export function moduleTableHtml(config, status) {
  const rows = NETWORK_MODULES.map((m) => {
    const entry = config?.modules?.[m.key] ?? {};
    const endpoint =
      m.kind === 'udp'
        ? `<div class="input-row module-endpoint">
             <input id="${id('Address', m.key)}" type="text" autocomplete="off" spellcheck="false" aria-label="${esc(m.label)} address" value="${esc(entry.address || m.address)}">
             <input id="${id('Port', m.key)}" type="number" min="1" max="65535" step="1" aria-label="${esc(m.label)} port" value="${esc(entry.port || m.port)}">
           </div>`
        : '<span class="chip">Provider-managed endpoint</span>';
    return `<tr data-module="${esc(m.key)}">
      <td><label class="check"><input id="${id('Enabled', m.key)}" type="checkbox"${entry.enabled === true ? ' checked' : ''}> ${esc(m.label)} <span class="badge">${m.kind.toUpperCase()}</span></label></td>
      <td>${endpoint}</td>
      <td class="mono module-contact">${esc(lastContactText(status, m.key))}</td>
      <td class="module-purpose">${esc(m.purpose)}</td>
    </tr>`;
  }).join('');
  return `<div class="table-wrap"><table class="data-table module-table" id="integrationModuleTable">
    <thead><tr><th>Module</th><th>Endpoint</th><th>Last contact</th><th>Purpose</th></tr></thead>
    <tbody>${rows}</tbody></table></div>`;
}

/** Brings the table's last-contact cells up to date without touching what the operator is editing. */
export function updateModuleContacts(table, status) {
  for (const row of table?.querySelectorAll('tr[data-module]') ?? []) {
    const cell = row.querySelector('.module-contact');
    if (cell) cell.textContent = lastContactText(status, row.dataset.module);
  }
}

/**
 * The table's modules as configuration entries over `previous` (the working configuration's entries):
 * enabled, trimmed address and port for the UDP inputs, no address for the others, and no url.
 */
export function readModuleTable(access, previous = {}) {
  const out = {};
  for (const m of NETWORK_MODULES) {
    const entry = { ...(previous[m.key] ?? {}), enabled: access.get(id('Enabled', m.key)) === true, url: '' };
    if (m.kind === 'udp') {
      entry.address = String(access.get(id('Address', m.key)) ?? '').trim();
      const port = Number(String(access.get(id('Port', m.key)) ?? '').trim());
      entry.port = Number.isInteger(port) ? port : 0;
    } else {
      entry.address = '';
      entry.port = 0;
    }
    out[m.key] = entry;
  }
  return out;
}

/** The first UDP module whose port is not 1-65535, as a message; empty when all are. */
export function modulePortProblem(modules) {
  for (const m of NETWORK_MODULES) {
    if (m.kind !== 'udp') continue;
    const port = modules?.[m.key]?.port;
    if (!Number.isInteger(port) || port < 1 || port > 65535) return `${m.label} port must be a whole number from 1 to 65535.`;
  }
  return '';
}
