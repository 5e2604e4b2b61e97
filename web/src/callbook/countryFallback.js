// The last of the location fall-backs: a call with no grid, coordinates or place names is put at the
// reference point of its DXCC entity (from the host's country file). It is the coarsest position the
// page knows and says so, in its label ("Australia (country centre)") and in its accuracy.
import { latLonToMaidenhead } from '../geo/maidenhead.js';
import { knownCountry } from '../activity/countryLookup.js';

export const COUNTRY_CENTRE_ACCURACY = 'Country-level (DXCC entity reference point)';
export const COUNTRY_CENTRE_SOURCE = 'Country file (DXCC entity)';

/** The label of a position at an entity's reference point. */
export const countryCentreLabel = (entity) => `${entity} (country centre)`;

/**
 * A contact fragment at the reference point of the call's entity, or null when the call's country is
 * not known (not asked yet, no entity, or no country file on the host).
 */
export function countryCentreFallback(contact) {
  const found = knownCountry(contact?.callsign ?? contact?.call);
  if (!found || !Number.isFinite(found.latitude) || !Number.isFinite(found.longitude)) return null;
  return {
    latitude: found.latitude,
    longitude: found.longitude,
    grid: latLonToMaidenhead(found.latitude, found.longitude),
    country: found.entity,
    location_label: countryCentreLabel(found.entity),
    location_accuracy: COUNTRY_CENTRE_ACCURACY,
    location_confidence: 'Low',
    grid_source: 'DXCC entity reference point',
    location_source: COUNTRY_CENTRE_SOURCE,
  };
}
