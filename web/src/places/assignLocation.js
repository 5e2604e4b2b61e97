// The single way a location becomes an endpoint, and the rule for what the DX field then shows.
import { setFieldValue } from '../core/dom.js';
import { state } from '../state/state.js';
import { saveState } from '../state/workspace.js';
import { notifyLocationListeners } from './locationEvents.js';
import { withRecentLocation } from './locationLibrary.js';
import { completeLocation, isResolvedLocation } from './locationRecord.js';
import { destinationFieldText } from './nearbyName.js';
import { renderResolvedLocation } from './resolvedLine.js';
import { updateRouteGeometry } from './routeSummary.js';

const ENDPOINTS = ['origin', 'destination'];

/**
 * Applies the nearby-name rule to the destination: sets what the DX field shows, stores the outcome
 * and distance (statute miles) on an auto-enriched record, redraws its line and saves. Returns true
 * when the field now shows a place name.
 */
export function refreshDestinationInputPreference() {
  const destination = state.destination;
  if (!destination) return false;
  const shown = destinationFieldText(destination, state.origin, state.settings);
  if (destination.auto_enriched) {
    destination.named_location_autofilled = shown.autofilled;
    destination.named_location_distance_miles = shown.distanceMiles;
  }
  setFieldValue('destinationInput', shown.text);
  renderResolvedLocation('destination');
  saveState();
  return shown.autofilled;
}

/**
 * Makes `record` the location of an endpoint ("origin" or "destination"): completes it (checked
 * coordinates in degrees, grid, sources), shows it, adds it to the recent list when `remember` and it
 * has coordinates, redraws the route and saves. Returns the stored record, or null for an unknown
 * endpoint.
 */
export function assignLocation(which, record, remember = true) {
  if (!ENDPOINTS.includes(which) || !record || typeof record !== 'object') return null;
  const location = completeLocation(record);
  state[which] = location;
  if (which === 'destination' && location.auto_enriched) {
    refreshDestinationInputPreference();
  } else {
    setFieldValue(`${which}Input`, location.label || location.grid);
    renderResolvedLocation(which);
  }
  if (remember && isResolvedLocation(location)) state.recentLocations = withRecentLocation(state.recentLocations, location);
  // The DX grid field and the library follow (they listen: this is the way into them, not theirs here).
  notifyLocationListeners('endpoint', { which });
  updateRouteGeometry();
  saveState();
  return location;
}
