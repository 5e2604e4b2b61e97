// Turning the station's events into the analysis target, within what the operator allows: which
// fields may be filled, whether a value on screen may be replaced, and whether to recalculate.
import { calculateAll } from '../analysis/calculateAll.js';
import { autoSelectDxAntennaSetupForCallsign } from '../antennas/dxManager.js';
import { $ } from '../core/dom.js';
import { assignLocation } from '../places/assignLocation.js';
import { resolveLocationDirect } from '../places/directForms.js';
import { resolveOne } from '../places/resolveOne.js';
import { renderResults } from '../results/resultsTable.js';
import { INTEGRATION_ACTIVE } from '../shell/pageMode.js';
import { setStatus } from '../shell/status.js';
import { state } from '../state/state.js';
import { saveState } from '../state/workspace.js';
import { eventTimeMs, integrationEventKey } from './eventView.js';
import { externalFieldsAllowed, extractExternalUpdate, mayReplaceExternal } from './externalUpdate.js';
import { externalCallLookup, runEventSourceListeners, runExternalUpdateListeners } from './integrationHooks.js';
import { loggerLabel } from './loggerDefs.js';

/** Keys kept of processed events: past PROCESSED_LIMIT the newest PROCESSED_KEEP stay. */
const PROCESSED_LIMIT = 1000;
const PROCESSED_KEEP = 500;

export const RECALCULATE_QUESTION = 'Recalculate all antennas using the external update?';

function ask(text) {
  return typeof window !== 'undefined' && typeof window.confirm === 'function' ? window.confirm(text) : false;
}

function fieldText(id, fallback = '') {
  const el = $(id);
  return el ? String(el.value ?? '') : fallback;
}

function setField(id, value) {
  const el = $(id);
  if (el) el.value = value;
}

async function applyGrid(grid) {
  setField('destinationInput', grid);
  state.destination = null;
  const direct = resolveLocationDirect(grid);
  if (direct) {
    assignLocation(
      'destination',
      { ...direct, source: 'External logger/digital operating grid', grid_source: 'Logger/digital operating grid' },
      true,
    );
  } else {
    await resolveOne('destination');
  }
}

/** "WSJT-X / JTDX updated call, grid, band." for an applied update. */
export function externalUpdateStatus(update) {
  const names = ['call', 'grid', 'band', 'mode'].filter((k) => update[k]);
  return `${loggerLabel(update.source)} updated ${names.join(', ')}.`;
}

/**
 * Applies an external update to the DX call, destination, result band filter and mode as the
 * settings allow, then looks the call up and recalculates when asked to. Resolves to true when at
 * least one field changed.
 */
export async function applyExternalUpdate(update) {
  const priority = state.settings.external_input_priority;
  const allowed = externalFieldsAllowed(state.settings.logger_autofill_fields);
  if (priority === 'Manual inputs only' || allowed.length === 0) return false;
  const may = (field, label, current) =>
    allowed.includes(field) && mayReplaceExternal(label, current, update[field], priority, ask);
  let changed = false;
  if (may('call', 'DX callsign', fieldText('dxCallInput', state.dxCall))) {
    state.dxCall = update.call;
    setField('dxCallInput', update.call);
    setField('callbookCall', update.call);
    autoSelectDxAntennaSetupForCallsign(update.call);
    changed = true;
  }
  if (may('grid', 'DX destination', fieldText('destinationInput'))) {
    await applyGrid(update.grid);
    changed = true;
  }
  if (may('band', 'Result band filter', fieldText('resultFilterBand'))) {
    setField('resultFilterBand', update.band);
    changed = true;
  }
  if (may('mode', 'Mode', fieldText('modeSelect'))) {
    setField('modeSelect', update.mode);
    changed = true;
  }
  if (!changed) return false;
  state.lastExternalUpdate = { ...update, time: new Date().toISOString() };
  saveState();
  await runExternalUpdateListeners(update);
  renderResults();
  setStatus(externalUpdateStatus(update));

  const lookup = externalCallLookup();
  if (update.call && INTEGRATION_ACTIVE && state.integrationConfig?.auto_callbook_lookup !== false && lookup) {
    await lookup(update.call, { keepGrid: Boolean(update.grid), grid: update.grid || state.destination?.grid || '' });
  }
  const when = state.settings.auto_recalculate_external;
  if (state.origin && state.destination && (when === 'Yes' || (when === 'Ask' && ask(RECALCULATE_QUESTION)))) {
    await calculateAll();
    if (update.source === state.activeLogger && update.call) state.loggerAnalysisCall = update.call;
  }
  return true;
}

function rememberProcessed(key) {
  const seen = state.processedIntegrationEvents;
  seen.add(key);
  if (seen.size > PROCESSED_LIMIT) state.processedIntegrationEvents = new Set([...seen].slice(-PROCESSED_KEEP));
}

/**
 * Handles each event of the last poll once, oldest first: hands it to the listeners of its source,
 * and applies the update it carries unless it is older than the page (30 s grace) or than the last
 * clearing of the event view.
 */
export async function processExternalIntegrationEvents(events = state.integrationEvents) {
  for (const event of Array.isArray(events) ? events : []) {
    const key = integrationEventKey(event);
    if (state.processedIntegrationEvents.has(key)) continue;
    const t = eventTimeMs(event);
    // Clearing the view forgets the processed keys; without this an update applied before the clear
    // would be applied a second time over what the operator typed since.
    if (!Number.isNaN(t) && t < state.integrationIgnoreBefore) continue;
    rememberProcessed(key);
    await runEventSourceListeners(event);
    if (!Number.isNaN(t) && t < state.externalEventCutoff) continue;
    const update = extractExternalUpdate(event);
    if (!update) continue;
    await runExternalUpdateListeners(update);
    await applyExternalUpdate(update);
  }
}
