// The page's nearest-place and centroid questions over its offline place database, answered from
// indexes built once per database object (on first use, or ahead of time after start-up).
import { cityRecords } from '../places/cityFields.js';
import { DEFAULT_NEARBY_MILES, createNearestPlaceIndex } from './nearestPlace.js';
import { createRegionIndex } from './regionalCentroid.js';

let built = null;

function indexes(records = cityRecords()) {
  if (!built || built.records !== records) {
    built = { records, nearest: createNearestPlaceIndex(records), regions: createRegionIndex(records) };
  }
  return built;
}

/**
 * The offline place nearest to (latitude, longitude) in degrees within `maxMiles` statute miles: {qth,
 * state, country, country_code, admin_code, latitude, longitude, distance_miles, source, record}, or null.
 */
export function nearestOfflinePlace(latitude, longitude, maxMiles = DEFAULT_NEARBY_MILES) {
  return indexes().nearest.nearest(latitude, longitude, maxMiles);
}

/**
 * The population-weighted centre of the offline places in a region and/or country, as a contact
 * fragment with grid, label and a "Low" confidence; null when both names are empty or nothing matches.
 */
export function regionalCentroid(region, country) {
  return indexes().regions.centroid(region, country);
}

/** Builds the indexes for the page's database now (after start-up, so the first lookup does not wait). */
export function prepareOfflinePlaceIndexes() {
  if (cityRecords().length > 0) indexes();
}
