// The resolved line under each endpoint field (and in the station tab's summaries): what the endpoint
// resolved to, where its grid came from, and what the callbook or the nearby-name rule added.
import { setText } from '../core/dom.js';
import { state } from '../state/state.js';
import { commaParts } from './queryVariants.js';
import { normalizePlace } from './normalizePlace.js';
import { nearbyRadiusMiles } from './nearbyName.js';

/** Resolved-line texts of an endpoint with no record. */
export const UNRESOLVED_TEXT = {
  origin: 'Use a 4/6/8-character Maidenhead grid, coordinates, or a complete place name.',
  destination: 'Destination grid, coordinates, or place.',
};
/** Station-summary text of an endpoint with no record. */
export const UNRESOLVED_SUMMARY = 'Resolve the route first.';

const SUMMARY_IDS = { origin: 'localStationSummary', destination: 'dxStationSummary' };

function filled(value) {
  return typeof value === 'string' && value.trim() !== '' ? value.trim() : '';
}

function coordinateText(value) {
  return typeof value === 'number' && Number.isFinite(value) ? value.toFixed(4) : 'Unavailable';
}

/**
 * The resolved-line text of a record for an endpoint ("origin" or "destination"); `radiusMiles` is the
 * nearby-name radius shown when the destination's place name was auto-filled.
 */
export function resolvedLineText(which, record, radiusMiles = 500) {
  if (!record || typeof record !== 'object') return UNRESOLVED_TEXT[which] ?? UNRESOLVED_TEXT.destination;
  const name = filled(record.named_location) || filled(record.location_label) || filled(record.label) || 'Unavailable';
  const coordinates =
    coordinateText(record.latitude) === 'Unavailable' || coordinateText(record.longitude) === 'Unavailable'
      ? 'Unavailable'
      : `${coordinateText(record.latitude)}, ${coordinateText(record.longitude)}`;
  let line =
    `Location: ${name} | Grid: ${filled(record.grid) || 'Unavailable'} | ` +
    `Grid source: ${filled(record.grid_source) || 'Resolved destination'} | Coordinates: ${coordinates} | ` +
    `Source: ${filled(record.source) || 'User entry'} (${filled(record.datum) || 'WGS 84'})`;

  const city = filled(record.callbook_address_city);
  if (city && normalizePlace(city) !== (commaParts(name)[0] ?? '')) line += ` | Registered address city: ${city}`;

  const details = [
    filled(record.location_accuracy),
    filled(record.location_confidence) && `${filled(record.location_confidence)} confidence`,
    filled(record.retrieved_at) && `retrieved ${filled(record.retrieved_at)}`,
  ].filter(Boolean);
  if (details.length) line += ` | ${details.join('; ')}`;

  const distance = Number(record.named_location_distance_miles);
  if (which === 'destination' && record.named_location_autofilled === true && Number.isFinite(distance)) {
    line += ` | Nearby named location auto-filled (${distance.toFixed(0)} mi; ${radiusMiles} mi threshold)`;
  }
  const warnings = Array.isArray(record.location_warnings) ? record.location_warnings.map(filled).filter(Boolean) : [];
  if (warnings.length) line += ` | Warning: ${warnings.join(' ')}`;
  return line;
}

/** Redraws an endpoint's summary on the station tab from the workspace. */
export function renderStationSummary(which) {
  const record = state[which];
  setText(SUMMARY_IDS[which], record ? resolvedLineText(which, record, nearbyRadiusMiles(state.settings)) : UNRESOLVED_SUMMARY);
}

/** Redraws an endpoint's resolved line and its station-tab summary from the workspace. */
export function renderResolvedLocation(which) {
  setText(`${which}Resolved`, resolvedLineText(which, state[which], nearbyRadiusMiles(state.settings)));
  renderStationSummary(which);
}

/** Shows a message (an error, a prompt) in an endpoint's resolved line. */
export function showResolvedMessage(which, text) {
  setText(`${which}Resolved`, text);
}
