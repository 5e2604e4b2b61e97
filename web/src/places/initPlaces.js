// Start-up of location resolution: the route form's Resolve buttons and keys, the DX grid override,
// the place-choice dialog, the first drawing of every location view, the offline-place badge, and the
// search index, which is built once the place database has arrived, after start-up.
import { $, setText } from '../core/dom.js';
import { state } from '../state/state.js';
import { addRestoredFormListener } from '../state/workspace.js';
import { applyResolvedDxGridOverride, onResolvedDxGridInput, syncResolvedDxGridField } from './dxGridOverride.js';
import { renderLocationLibrary } from './libraryView.js';
import { addLocationListener } from './locationEvents.js';
import { initPlaceChoice } from './placeChoice.js';
import {
  LOADING_PLACES_TEXT, offlinePlaceCount, offlinePlacesText, placeDatabaseReady, placeDatabaseSettled,
  takePlaceDatabaseBytes,
} from './placeData.js';
import { schedulePlaceIndexBuild } from './placeSearch.js';
import { resolveOne } from './resolveOne.js';
import { renderResolvedLocation, renderStationSummary } from './resolvedLine.js';
import { updateRouteGeometry } from './routeSummary.js';

function on(id, type, fn) {
  $(id)?.addEventListener(type, fn);
}

function onEnter(id, fn) {
  on(id, 'keydown', (event) => {
    if (event.key === 'Enter' && !event.isComposing) {
      event.preventDefault();
      fn();
    }
  });
}

/** Redraws every location view: both resolved lines, the DX grid, the library and the route summary. */
function redrawLocationViews() {
  renderResolvedLocation('origin');
  renderResolvedLocation('destination');
  syncResolvedDxGridField();
  renderLocationLibrary();
  updateRouteGeometry();
}

/** When an edit (handled by the route form) dropped an endpoint's location, the views that show it follow. */
function afterEndpointEdit(which) {
  if (state[which]) return;
  renderStationSummary(which);
  if (which === 'destination') syncResolvedDxGridField();
  updateRouteGeometry();
}

/**
 * The offline-place badge reads "Loading offline places…" until the database arrives, then its count
 * (or that it is unavailable); the search index is built from then on.
 */
function followPlaceDatabase() {
  const show = () => setText('offlinePlacesBadge', offlinePlacesText(offlinePlaceCount()));
  if (!placeDatabaseSettled()) setText('offlinePlacesBadge', LOADING_PLACES_TEXT);
  placeDatabaseReady().then(() => {
    show();
    schedulePlaceIndexBuild(takePlaceDatabaseBytes());
  });
}

/** Wires location resolution into the page and draws its views. */
export function initPlaces() {
  for (const which of ['origin', 'destination']) {
    const field = `${which}Input`;
    on(`resolve${which === 'origin' ? 'Origin' : 'Destination'}Btn`, 'click', () => resolveOne(which));
    onEnter(field, () => resolveOne(which));
    on(field, 'input', () => afterEndpointEdit(which));
  }
  // A new DX callsign may drop a destination a callbook found for the old one.
  on('dxCallInput', 'input', () => afterEndpointEdit('destination'));
  on('resolvedDxGridInput', 'input', onResolvedDxGridInput);
  onEnter('resolvedDxGridInput', applyResolvedDxGridOverride);
  on('applyResolvedDxGridBtn', 'click', applyResolvedDxGridOverride);
  initPlaceChoice();
  // An endpoint assigned anywhere: the DX grid field shows the new destination, the library its recent list.
  addLocationListener((kind, { which } = {}) => {
    if (kind !== 'endpoint') return;
    if (which === 'destination') syncResolvedDxGridField();
    renderLocationLibrary();
  });
  // A workspace restored later (another copy, a profile) is drawn again once its form is filled in.
  addRestoredFormListener(redrawLocationViews);
  redrawLocationViews();
  followPlaceDatabase();
}
