// Start-up of the cluster viewer: its markup, the spots and session lines of every status poll, the
// controls, the redraw when its tab opens, and the start-up connect the connectivity start-up asks for.
import { setClusterConnector } from '../connectivity/integrationHooks.js';
import { $, fieldValue, setFieldValue } from '../core/dom.js';
import { addEventSourceListener, addStatusListener } from '../integrations/integrationHooks.js';
import { onChange } from '../settings/changeEvents.js';
import { onTabShown, renderShownOrIdle } from '../shell/tabs.js';
import { state } from '../state/state.js';
import { analyzeSelectedClusterSpot, copySelectedClusterSpot } from './clusterAnalyze.js';
import { clusterAction, markViewerFieldEdited, sendClusterCommand, syncClusterConnectionFields, VIEWER_FIELDS } from './clusterConnection.js';
import { CLUSTER_VIEWER_HTML } from './clusterMarkup.js';
import { clusterMaxAgeMinutes } from './clusterSpots.js';
import { retentionMinutes, showReceivedSpots, takeClusterEvent, updateClusterSpotsFromEvents } from './clusterStore.js';
import {
  clearClusterSpots, clearConsoleView, renderClusterViewer, renderClusterViewerIfShown, selectClusterSpot,
} from './clusterViewer.js';

export { setClusterCallLookup, setClusterLocationFallback } from './clusterHooks.js';
export { renderClusterViewer, renderSelectedClusterSpot } from './clusterViewer.js';
export { clusterAction } from './clusterConnection.js';

// The integration form's fields whose change the viewer's connection fields follow.
const FORM_SOURCES = ['clusterHost', 'clusterPort', 'clusterLoginName', 'clusterUseTLS', 'integrationCallsignInput'];

function on(id, type, fn) {
  $(id)?.addEventListener(type, fn);
}

// A rejected action has already told the operator (alert) what went wrong.
const quietly = (promise) => promise.catch((err) => console.warn('Cluster action failed:', err));

function wireTable() {
  const body = $('clusterSpotsBody');
  const rowId = (ev) => ev.target.closest?.('tr[data-id]')?.dataset.id;
  body?.addEventListener('click', (ev) => {
    const id = rowId(ev);
    if (id !== undefined) selectClusterSpot(id);
  });
  body?.addEventListener('dblclick', (ev) => {
    const id = rowId(ev);
    if (id !== undefined && selectClusterSpot(id)) quietly(analyzeSelectedClusterSpot(false));
  });
}

function wireControls() {
  on('clusterViewerConnectBtn', 'click', () => quietly(clusterAction(true)));
  on('clusterViewerDisconnectBtn', 'click', () => quietly(clusterAction(false)));
  on('clusterClearSpotsBtn', 'click', clearClusterSpots);
  on('clusterAnalyzeBtn', 'click', () => quietly(analyzeSelectedClusterSpot(false)));
  on('clusterLookupAnalyzeBtn', 'click', () => quietly(analyzeSelectedClusterSpot(true)));
  on('clusterCopyBtn', 'click', () => quietly(copySelectedClusterSpot()));
  on('clusterClearConsoleBtn', 'click', clearConsoleView);
  on('clusterSendCommandBtn', 'click', () => quietly(sendClusterCommand()));
  on('clusterCommandInput', 'keydown', (ev) => {
    if (ev.key === 'Enter') quietly(sendClusterCommand());
  });
  for (const id of Object.keys(VIEWER_FIELDS)) {
    on(id, 'input', () => markViewerFieldEdited(id));
    on(id, 'change', () => markViewerFieldEdited(id));
  }
  // The form is drawn later than the viewer; listen on its cards, which are there from the start.
  for (const card of [$('integrationClusterCallbook'), $('integrationConnectivity')]) {
    for (const type of ['input', 'change']) {
      card?.addEventListener(type, (ev) => {
        if (FORM_SOURCES.includes(ev.target?.id)) syncClusterConnectionFields();
      });
    }
  }
}

function wireFilters() {
  for (const id of ['clusterFilterText', 'clusterFilterBand', 'clusterFilterMode', 'clusterFilterMaxAge']) {
    on(id, 'input', () => renderClusterViewer());
    on(id, 'change', () => renderClusterViewer());
  }
  on('clusterPause', 'change', (ev) => {
    state.clusterPaused = ev.target.checked === true;
    if (!state.clusterPaused) showReceivedSpots();
    renderClusterViewer();
  });
  onChange('setting', (key) => {
    if (key !== null && key !== 'spot_max_age_minutes') return;
    setFieldValue('clusterFilterMaxAge', String(clusterMaxAgeMinutes('', state.settings?.spot_max_age_minutes)));
    renderClusterViewerIfShown();
  });
}

/** Draws the viewer and starts following the cluster session. */
export function initClusterViewer() {
  const container = $('clusterViewer');
  if (container) container.innerHTML = CLUSTER_VIEWER_HTML;
  setFieldValue('clusterFilterMaxAge', String(clusterMaxAgeMinutes('', state.settings?.spot_max_age_minutes)));
  const pause = $('clusterPause');
  if (pause) pause.checked = state.clusterPaused;
  wireTable();
  wireControls();
  wireFilters();
  addEventSourceListener('dxcluster', (event) => takeClusterEvent(event));
  addStatusListener(
    () => {
      updateClusterSpotsFromEvents({ maxAgeMinutes: retentionMinutes(fieldValue('clusterFilterMaxAge'), state.settings?.spot_max_age_minutes) });
      renderClusterViewerIfShown();
    },
    { after: true },
  );
  onTabShown((name) => {
    if (name === 'cluster') renderClusterViewer();
  });
  setClusterConnector(() => clusterAction(true, true));
  // Drawn again each time its tab is shown (above); until then, off the start-up path.
  renderShownOrIdle('cluster', renderClusterViewer);
}
