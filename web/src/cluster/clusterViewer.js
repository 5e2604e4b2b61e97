// Drawing the cluster viewer: badge, connection buttons, the filtered spot table, the selected spot and
// the raw console; picking a spot and clearing the list. Cluster text reaches the page only through
// esc() or textContent.
import { countryWithMark, logMark } from '../activity/index.js';
import { lastConnectivityProbeOnline } from '../connectivity/connectivityState.js';
import { moduleEnabled } from '../connectivity/networkModules.js';
import { $, fieldValue, setText } from '../core/dom.js';
import { APP_MODE } from '../shell/pageMode.js';
import { setStatus } from '../shell/status.js';
import { state } from '../state/state.js';
import { clusterModeActive, syncClusterConnectionFields } from './clusterConnection.js';
import { clusterMaxAgeMinutes, filteredClusterSpots } from './clusterSpots.js';
import { clearClusterConsole, clusterConsoleEvents, forgetClusterSpots } from './clusterStore.js';
import {
  clusterBadge, clusterErrorLine, consoleLine, emptySpotsText, latestSpotText, selectedSpotDetails, SPOT_COLUMNS,
} from './spotFormat.js';
import { renderSpotTable, setSpotTableSelection } from './spotTable.js';

export const CLEARED_STATUS = 'Cluster viewer cleared. New spots will continue to arrive.';
const NO_SESSION_TEXT = 'No cluster session data.';

/** The filters as the page shows them. */
export function clusterFilters() {
  return {
    text: fieldValue('clusterFilterText'),
    band: fieldValue('clusterFilterBand'),
    mode: fieldValue('clusterFilterMode'),
    maxAgeMinutes: clusterMaxAgeMinutes(fieldValue('clusterFilterMaxAge'), state.settings?.spot_max_age_minutes),
  };
}

function clusterActive() {
  return typeof document !== 'undefined' && document.body.dataset.activeTab === 'cluster';
}

function setDisabled(id, disabled) {
  const el = $(id);
  if (el) el.disabled = disabled;
}

/** The selected spot's box and the buttons that need a selection. */
export function renderSelectedClusterSpot() {
  const box = $('clusterSelectedSummary');
  const spot = state.selectedClusterSpot;
  for (const id of ['clusterAnalyzeBtn', 'clusterLookupAnalyzeBtn', 'clusterCopyBtn']) setDisabled(id, !spot);
  if (!box) return;
  if (!spot) {
    box.textContent = 'Select a spot to view details.';
    return;
  }
  const details = selectedSpotDetails(spot, countryWithMark(spot.dx_call, spot.band));
  const title = document.createElement('div');
  title.className = 'big-call';
  title.textContent = details.title;
  const line = document.createElement('p');
  line.className = 'hint';
  line.textContent = details.line;
  const list = document.createElement('dl');
  list.className = 'kv cluster-kv';
  for (const [label, value] of details.rows) {
    const dt = document.createElement('dt');
    dt.textContent = label;
    const dd = document.createElement('dd');
    dd.textContent = value;
    list.append(dt, dd);
  }
  box.replaceChildren(title, line, list);
}

/** The console: the newest session lines, oldest at the top, scrolled to the end. */
export function renderClusterRawConsole() {
  const pre = $('clusterRawConsole');
  if (!pre) return;
  const events = clusterConsoleEvents();
  if (events.length === 0) {
    if (pre.dataset.cleared !== 'true') pre.textContent = NO_SESSION_TEXT;
    return;
  }
  pre.dataset.cleared = 'false';
  pre.textContent = events.map(consoleLine).join('\n');
  pre.scrollTop = pre.scrollHeight;
}

/** Redraws the whole viewer from the spots on screen, the last status and the filters. */
export function renderClusterViewer(nowMs = Date.now()) {
  const body = $('clusterSpotsBody');
  if (!body) return;
  const status = state.integrationStatus ?? {};
  const modeActive = clusterModeActive();
  const enabled = moduleEnabled(state.integrationConfig, 'dxcluster');
  const connected = modeActive && status.cluster_connected === true;
  const badge = clusterBadge({
    modeActive, probeOnline: lastConnectivityProbeOnline, enabled, connected, loginState: status.cluster_login_state,
    attempt: status.cluster_redial_attempt,
  });
  const badgeEl = setText('clusterStatusBadge', badge.text);
  if (badgeEl) badgeEl.className = badge.kind ? `badge ${badge.kind}` : 'badge';
  const errorEl = setText('clusterLastError', clusterErrorLine({ connected, loginState: status.cluster_login_state, lastError: status.cluster_last_error }));
  if (errorEl) errorEl.hidden = !errorEl.textContent;
  const offEl = $('clusterServiceOff');
  if (offEl) offEl.hidden = !modeActive || enabled;

  syncClusterConnectionFields();
  setDisabled('clusterViewerConnectBtn', !modeActive || !enabled || connected);
  setDisabled('clusterViewerDisconnectBtn', !connected);
  setDisabled('clusterSendCommandBtn', !connected);

  const spots = filteredClusterSpots(state.clusterSpots, clusterFilters(), nowMs);
  setText('clusterSpotCount', `${spots.length} ${spots.length === 1 ? 'spot' : 'spots'}`);
  setText('clusterLastUpdate', latestSpotText(state.clusterSpots));
  if (spots.length === 0) {
    const why = emptySpotsText({ modeActive, safeMode: APP_MODE === 'safe', connected });
    body.innerHTML = `<tr class="empty-row"><td colspan="${SPOT_COLUMNS.length}"></td></tr>`;
    body.querySelector('td').textContent = why;
  } else {
    renderSpotTable(body, $('clusterSpotsWrap'), spots, state.selectedClusterSpot?.id, nowMs, SPOT_COLUMNS.length, (s) => logMark(s.dx_call, s.band));
  }
  renderSelectedClusterSpot();
  renderClusterRawConsole();
  if ($('clusterAutoScroll')?.checked && spots.length > 0 && clusterActive()) {
    const wrap = $('clusterSpotsWrap');
    if (wrap) wrap.scrollTop = 0;
  }
}

/** Redraws the viewer when its tab is the one shown (the status poll calls this after every reply). */
export function renderClusterViewerIfShown() {
  if (clusterActive()) renderClusterViewer();
}

/** Makes the spot with `id` the selected one and marks its row. */
export function selectClusterSpot(id) {
  const spot = state.clusterSpots.find((s) => s.id === id);
  if (!spot) return null;
  state.selectedClusterSpot = spot;
  setSpotTableSelection(id);
  const body = $('clusterSpotsBody');
  for (const row of body?.querySelectorAll('tr.selected') ?? []) {
    row.classList.remove('selected');
    row.removeAttribute('aria-selected');
  }
  const row = [...(body?.rows ?? [])].find((r) => r.dataset.id === id);
  row?.classList.add('selected');
  row?.setAttribute('aria-selected', 'true');
  renderSelectedClusterSpot();
  return spot;
}

/** Empties the list and the selection; spots received from now on appear as usual. */
export function clearClusterSpots() {
  state.clusterIgnoreBefore = Date.now();
  state.clusterSpots = [];
  state.selectedClusterSpot = null;
  forgetClusterSpots();
  renderClusterViewer();
  setStatus(CLEARED_STATUS);
}

/** Empties the console; it shows "Console cleared." until the next session line arrives. */
export function clearConsoleView() {
  clearClusterConsole();
  const pre = $('clusterRawConsole');
  if (!pre) return;
  pre.textContent = 'Console cleared.';
  pre.dataset.cleared = 'true';
}
