// A callbook's named place checked against its position: a country, state/province or city that does
// not fit the coordinates is worth a warning, since a callbook record often holds a mailing address far
// from where the station operates.
import { coordinateNumber } from '../geo/maidenhead.js';
import { greatCircle } from '../geo/greatCircle.js';
import { CITY, cityText } from '../places/cityFields.js';
import { candidateToLocation } from '../places/locationRecord.js';
import { normalizePlace } from '../places/normalizePlace.js';
import { pipeMatchScore } from '../places/pipeMatchScore.js';
import { searchOfflineCities } from '../places/placeSearch.js';
import { contactNames } from './locationFallback.js';
import { nearestOfflinePlace } from './offlinePlaces.js';

/** Places farther than this from the position (statute miles) are not used to judge the names. */
const CROSS_CHECK_MILES = 300;
/** A named city farther than this from the position (statute miles) is reported. */
const CITY_WARNING_MILES = 75;

function conflicts(aliasField, name) {
  const query = normalizePlace(name);
  return query !== '' && aliasField !== '' && pipeMatchScore(aliasField, query) === 0;
}

/**
 * Warning texts for a callbook reply whose country, state/province or city disagrees with the position
 * in `details` (its latitude and longitude); none without a position or a known place within 300 miles.
 */
export function callbookGeographyWarnings(reply, details) {
  const latitude = coordinateNumber(details?.latitude, -90, 90);
  const longitude = coordinateNumber(details?.longitude, -180, 180);
  if (!Number.isFinite(latitude) || !Number.isFinite(longitude)) return [];
  const nearby = nearestOfflinePlace(latitude, longitude, CROSS_CHECK_MILES);
  if (!nearby) return [];
  const { city, region, country } = contactNames(reply);
  const warnings = [];
  if (country && conflicts(cityText(nearby.record, CITY.COUNTRY_ALIASES), country)) {
    warnings.push(`Callbook country "${country}" conflicts with coordinate-derived ${nearby.country}.`);
  }
  // A place without a division in the database cannot contradict a state or province.
  if (region && conflicts(cityText(nearby.record, CITY.DIVISION_ALIASES), region)) {
    warnings.push(`Callbook state/province "${region}" conflicts with coordinate-derived ${nearby.state}.`);
  }
  if (city) {
    const found = searchOfflineCities([city, region, country].filter(Boolean).join(', '), 1)[0];
    if (found) {
      const miles = greatCircle({ latitude, longitude }, candidateToLocation(found)).distance;
      if (miles > CITY_WARNING_MILES) {
        warnings.push(`Callbook city "${city}" is about ${Math.round(miles)} miles from the supplied grid/coordinates.`);
      }
    }
  }
  return warnings;
}
