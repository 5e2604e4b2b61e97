// Turning the station's events into the analysis target, within what the operator allows: which
// fields may be filled, whether a value on screen may be replaced, and whether to recalculate.
import { calculateAll } from '../analysis/calculateAll.js';
import { autoSelectDxAntennaSetupForCallsign } from '../antennas/dxManager.js';
import { $ } from '../core/dom.js';
import { assignLocation } from '../places/assignLocation.js';
import { resolveLocationDirect } from '../places/directForms.js';
import { notifyLocationListeners } from '../places/locationEvents.js';
import { resolveOne } from '../places/resolveOne.js';
import { renderResults } from '../results/resultsTable.js';
import { INTEGRATION_ACTIVE } from '../shell/pageMode.js';
import { setStatus } from '../shell/status.js';
import { state } from '../state/state.js';
import { saveState } from '../state/workspace.js';
import { eventTimeMs, integrationEventKey } from './eventView.js';
import { externalFieldsAllowed, extractExternalUpdate } from './externalUpdate.js';
import { proposalHeld, proposeExternalTarget, setFollowCommit, showNotice } from './following.js';
import { externalCallLookup, runEventSourceListeners, runExternalUpdateListeners } from './integrationHooks.js';
import { loggerLabel } from './loggerDefs.js';

/** Keys kept of processed events: past PROCESSED_LIMIT the newest PROCESSED_KEEP stay. */
const PROCESSED_LIMIT = 1000;
const PROCESSED_KEEP = 500;

export const RECALCULATE_QUESTION = 'Recalculate all antennas using the external update?';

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

/** "updated from WSJT-X / JTDX 18:04:09": the mark on results a live update recalculated. */
export function liveUpdateNote(source, date = new Date()) {
  return `updated from ${loggerLabel(source)} ${date.toISOString().slice(11, 19)}`;
}

/** Recalculates in place for a live update: the operator's tab stays, the results carry the note. */
async function recalculateLive(update) {
  if (!state.origin || !state.destination) return false;
  await calculateAll({ stayOnTab: true, liveNote: liveUpdateNote(update.source), manualDestinationAuthoritative: true });
  if (update.source === state.activeLogger && update.call) state.loggerAnalysisCall = update.call;
  return true;
}

/**
 * Applies a decided external update (following.js chose its fields) to the DX call, destination, result
 * band filter and mode, within the fields the settings allow; a new call without a grid clears the
 * previous station's destination. Then looks the call up, and recalculates in place when the settings
 * say so ("Ask" offers it in the notice). Resolves to true when at least one field changed.
 */
export async function applyExternalUpdate(update) {
  const priority = state.settings.external_input_priority;
  const allowed = externalFieldsAllowed(state.settings.logger_autofill_fields);
  if (priority === 'Manual inputs only' || allowed.length === 0) return false;
  const may = (field, current) =>
    allowed.includes(field) && Boolean(update[field]) && String(current).toUpperCase() !== String(update[field]).toUpperCase();
  let changed = false;
  const previousCall = fieldText('dxCallInput', state.dxCall).trim().toUpperCase();
  if (may('call', previousCall)) {
    state.dxCall = update.call;
    setField('dxCallInput', update.call);
    setField('callbookCall', update.call);
    autoSelectDxAntennaSetupForCallsign(update.call);
    // The destination on screen was the previous station's: it must not be analysed with the new call.
    if (previousCall && !update.grid) {
      setField('destinationInput', '');
      state.destination = null;
      notifyLocationListeners('route');
    }
    changed = true;
  }
  if (may('grid', fieldText('destinationInput'))) {
    await applyGrid(update.grid);
    changed = true;
  }
  if (may('band', fieldText('resultFilterBand'))) {
    setField('resultFilterBand', update.band);
    changed = true;
  }
  if (may('mode', fieldText('modeSelect'))) {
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
  if (state.origin && state.destination) {
    if (when === 'Yes') {
      await recalculateLive(update);
    } else if (when === 'Ask') {
      showNotice(update.source, `${RECALCULATE_QUESTION.replace('?', '')} from ${loggerLabel(update.source)}?`, {
        accept: () => recalculateLive(update),
        ignore: () => {},
      });
    }
  }
  return true;
}

setFollowCommit(applyExternalUpdate);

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
    const proposed = proposeExternalTarget(update.source, update).catch((err) => console.error('External update failed:', err));
    // A call held for its grid is not waited for: the events behind it (its grid among them) must
    // still be read. Anything else is applied before the next event.
    if (!proposalHeld(update.source)) await proposed;
  }
}
