// The offline place nearest to a position, as a named place for a grid or a callbook's coordinates.
// The plain scan over every record is the reference; the page answers from an index of 1° cells built
// once per database, searched outward until nothing unvisited can be nearer. Both give the same place
// for every query, ties included (the first record wins).
import { CITY, cityText } from '../places/cityFields.js';

/** Statute miles per degree of latitude (and of scaled longitude). */
export const MILES_PER_DEGREE = 69.0;
/** Longitude differences are scaled by cos(latitude), never by less than this (near the poles). */
export const MIN_LONGITUDE_SCALE = 0.15;
/** Default search radius of nearestOfflinePlace (statute miles). */
export const DEFAULT_NEARBY_MILES = 250;

// Slack (degrees) between "everything unvisited is farther than R" and the best distance found, far
// above the rounding of the distance arithmetic, so the index never stops early on a tie or a rounding.
const SLACK = 1e-7;

/** A number from a number or numeric text; NaN for blanks, other types and non-numeric text. */
export function strictNumber(value) {
  if (typeof value === 'number') return value;
  if (typeof value === 'string' && value.trim() !== '') return Number(value);
  return NaN;
}

function recordLatitude(record) {
  return Array.isArray(record) ? Number(record[CITY.LATITUDE]) : NaN;
}

function recordLongitude(record) {
  return Array.isArray(record) ? Number(record[CITY.LONGITUDE]) : NaN;
}

/** The longitude scale at a latitude (degrees). */
export function longitudeScale(latitude) {
  return Math.max(MIN_LONGITUDE_SCALE, Math.cos((latitude * Math.PI) / 180));
}

/** The nearby-place result for a record at `miles`. */
function nearbyPlace(record, miles) {
  return {
    qth: cityText(record, CITY.NAME),
    state: cityText(record, CITY.DIVISION),
    country: cityText(record, CITY.COUNTRY),
    country_code: cityText(record, CITY.COUNTRY_CODE),
    admin_code: cityText(record, CITY.DIVISION_CODE),
    latitude: recordLatitude(record),
    longitude: recordLongitude(record),
    distance_miles: miles,
    source: 'Offline GeoNames coordinate cross-check',
    record,
  };
}

function answer(records, bestIndex, bestSquared, maxMiles) {
  if (bestIndex < 0) return null;
  const miles = MILES_PER_DEGREE * Math.sqrt(bestSquared);
  return miles <= maxMiles ? nearbyPlace(records[bestIndex], miles) : null;
}

/**
 * Reference: the record nearest to (latitude, longitude) by a scan of every record, as a nearby-place
 * result, or null (non-numeric input, no records, or nothing within `maxMiles`). Distances are squared
 * degree differences, longitude scaled by longitudeScale(latitude); longitudes are not wrapped.
 */
export function nearestOfflinePlaceScan(records, latitude, longitude, maxMiles = DEFAULT_NEARBY_MILES) {
  const lat = strictNumber(latitude);
  const lon = strictNumber(longitude);
  if (!Number.isFinite(lat) || !Number.isFinite(lon) || !Array.isArray(records) || records.length === 0) return null;
  const scale = longitudeScale(lat);
  let best = Infinity;
  let bestIndex = -1;
  for (let i = 0; i < records.length; i += 1) {
    const dLat = recordLatitude(records[i]) - lat;
    const dLon = (recordLongitude(records[i]) - lon) * scale;
    const d2 = dLat * dLat + dLon * dLon;
    if (d2 < best) {
      best = d2;
      bestIndex = i;
    }
  }
  return answer(records, bestIndex, best, maxMiles);
}

const cellKey = (latCell, lonCell) => (latCell + 90) * 361 + (lonCell + 180);

/**
 * An index of `records` by 1° cells: {nearest(latitude, longitude, maxMiles)} with the answers of
 * nearestOfflinePlaceScan. Records outside the world's ranges are kept aside and always examined;
 * records without numeric coordinates are never an answer (as in the scan).
 */
export function createNearestPlaceIndex(records) {
  const list = Array.isArray(records) ? records : [];
  const lats = new Float64Array(list.length);
  const lons = new Float64Array(list.length);
  const building = new Map();
  const outside = [];
  for (let i = 0; i < list.length; i += 1) {
    const lat = recordLatitude(list[i]);
    const lon = recordLongitude(list[i]);
    lats[i] = lat;
    lons[i] = lon;
    if (!Number.isFinite(lat) || !Number.isFinite(lon)) continue;
    if (lat < -90 || lat > 90 || lon < -180 || lon > 180) {
      outside.push(i);
      continue;
    }
    const key = cellKey(Math.floor(lat), Math.floor(lon));
    if (!building.has(key)) building.set(key, []);
    building.get(key).push(i);
  }
  const cells = new Map();
  for (const [key, members] of building) cells.set(key, Int32Array.from(members));

  function nearest(latitude, longitude, maxMiles = DEFAULT_NEARBY_MILES) {
    const lat = strictNumber(latitude);
    const lon = strictNumber(longitude);
    if (!Number.isFinite(lat) || !Number.isFinite(lon) || list.length === 0) return null;
    const scale = longitudeScale(lat);
    const maxDegrees = Number(maxMiles) / MILES_PER_DEGREE;
    let best = Infinity;
    let bestIndex = -1;
    const consider = (i) => {
      const dLat = lats[i] - lat;
      const dLon = (lons[i] - lon) * scale;
      const d2 = dLat * dLat + dLon * dLon;
      if (d2 < best || (d2 === best && i < bestIndex)) {
        best = d2;
        bestIndex = i;
      }
    };
    outside.forEach(consider);
    let seen = null;
    for (let radius = 1; ; radius *= 2) {
      // Every record outside this rectangle is more than `radius` away (in scaled degrees).
      const span = radius / scale;
      const rect = {
        latLo: Math.max(-90, Math.floor(lat - radius)),
        latHi: Math.min(90, Math.floor(lat + radius)),
        lonLo: Math.max(-180, Math.floor(lon - span)),
        lonHi: Math.min(180, Math.floor(lon + span)),
      };
      for (let a = rect.latLo; a <= rect.latHi; a += 1) {
        for (let b = rect.lonLo; b <= rect.lonHi; b += 1) {
          if (seen && a >= seen.latLo && a <= seen.latHi && b >= seen.lonLo && b <= seen.lonHi) continue;
          const members = cells.get(cellKey(a, b));
          if (members) for (let k = 0; k < members.length; k += 1) consider(members[k]);
        }
      }
      seen = rect;
      const whole = rect.latLo === -90 && rect.latHi === 90 && rect.lonLo === -180 && rect.lonHi === 180;
      if (whole || Math.sqrt(best) < radius - SLACK) break;
      // Nothing found within the radius and the radius is past the limit: nothing can qualify.
      if (radius - 2 * SLACK > maxDegrees) return null;
    }
    return answer(list, bestIndex, best, maxMiles);
  }

  return { records: list, nearest };
}
