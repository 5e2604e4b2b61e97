// The resolved DX grid field: shows the destination's grid and lets the operator override it.
import { $, fieldValue, setFieldValue, setText } from '../core/dom.js';
import { maidenheadToLatLon, validMaidenheadGrid } from '../geo/maidenhead.js';
import { setStatus } from '../shell/status.js';
import { state } from '../state/state.js';
import { assignLocation } from './assignLocation.js';
import { notifyLocationListeners } from './locationEvents.js';

const NO_DESTINATION_NOTE =
  'Resolve a DX station or callsign. Live operating grid takes priority, followed by the callbook grid and then a grid calculated from callbook coordinates.';
/** Note shown while the field holds a grid that differs from the destination's. */
export const GRID_EDITED_NOTE = 'Grid edited. Press Apply Grid or Enter to use this operator override.';
const INVALID_GRID_NOTE = 'Enter a valid 4-, 6-, or 8-character Maidenhead grid before applying.';

function filled(value) {
  return typeof value === 'string' && value.trim() !== '' ? value.trim() : '';
}

/** The note under the resolved DX grid for a destination record (or none). */
export function dxGridNote(destination) {
  if (!destination) return NO_DESTINATION_NOTE;
  const accuracy = filled(destination.grid_accuracy) || filled(destination.location_accuracy);
  return (
    `Grid source: ${filled(destination.grid_source) || 'Resolved destination'}` +
    `${accuracy ? ` | ${accuracy}` : ''}. Edit the grid and press Apply Grid to use an operator override.`
  );
}

/** Shows the destination's grid and its note in the resolved DX grid field. */
export function syncResolvedDxGridField() {
  setFieldValue('resolvedDxGridInput', filled(state.destination?.grid));
  setText('resolvedDxGridNote', dxGridNote(state.destination));
}

/** Typing in the field: upper case without surrounding blanks; the note says when it was edited. */
export function onResolvedDxGridInput() {
  const field = $('resolvedDxGridInput');
  if (!field) return;
  const grid = field.value.trim().toUpperCase();
  if (field.value !== grid) field.value = grid;
  const current = filled(state.destination?.grid);
  setText('resolvedDxGridNote', grid !== current ? GRID_EDITED_NOTE : dxGridNote(state.destination));
}

/** Gives the route's DX call's log-book contact and selected cluster spot the overridden grid too. */
function overrideContactGrids(grid) {
  const call = String(state.dxCall ?? '').trim().toUpperCase();
  if (!call) return;
  const same = (value) => String(value ?? '').trim().toUpperCase() === call;
  for (const [holder, callKey] of [[state.loggerContact, 'callsign'], [state.selectedClusterSpot, 'dx_call']]) {
    if (holder && typeof holder === 'object' && same(holder[callKey])) {
      holder.grid = grid;
      holder.grid_source = 'Operator override';
    }
  }
}

/** Applies the field's grid as an operator override of the destination; returns true on success. */
export function applyResolvedDxGridOverride() {
  const grid = fieldValue('resolvedDxGridInput').trim().toUpperCase();
  if (!validMaidenheadGrid(grid)) {
    setText('resolvedDxGridNote', INVALID_GRID_NOTE);
    setStatus('Resolved DX grid was not changed.');
    return false;
  }
  const previous = state.destination && typeof state.destination === 'object' ? state.destination : {};
  const name = filled(previous.named_location) || filled(previous.location_label);
  const [latitude, longitude] = maidenheadToLatLon(grid);
  assignLocation('destination', {
    ...previous,
    label: name || filled(previous.label) || grid,
    named_location: name,
    latitude,
    longitude,
    grid,
    grid_source: 'Operator override',
    grid_accuracy: 'Operator-entered Maidenhead grid',
    source: 'Operator resolved-grid override',
    location_accuracy: 'Grid-level',
    location_confidence: 'High',
    grid_manual_override: true,
    auto_enriched: Boolean(previous.auto_enriched),
  });
  overrideContactGrids(grid);
  notifyLocationListeners('dx-grid-override', { grid });
  setStatus(`Resolved DX grid manually set to ${grid}.`);
  return true;
}
