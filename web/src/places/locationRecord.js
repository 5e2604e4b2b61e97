// Location records: how a database candidate becomes one, how an assigned record is completed, and
// when two records are the same place.
import { coordinateNumber, latLonToMaidenhead, validMaidenheadGrid } from '../geo/maidenhead.js';
import { CITY, cityPopulation, cityText } from './cityFields.js';

/** True when the value is a record with numeric latitude and longitude in range (degrees). */
export function isResolvedLocation(record) {
  if (!record || typeof record !== 'object') return false;
  return Number.isFinite(record.latitude) && Number.isFinite(record.longitude) &&
    Math.abs(record.latitude) <= 90 && Math.abs(record.longitude) <= 180;
}

/** Same-place key of a record: "{latitude},{longitude}" with 5 decimals each. */
export function locationKey(record) {
  const lat = Number(record?.latitude);
  const lon = Number(record?.longitude);
  return `${lat.toFixed(5)},${lon.toFixed(5)}`;
}

/** Location record of a search candidate {record, score} of the offline database. */
export function candidateToLocation(candidate) {
  const record = candidate?.record;
  const latitude = Number(Array.isArray(record) ? record[CITY.LATITUDE] : NaN);
  const longitude = Number(Array.isArray(record) ? record[CITY.LONGITUDE] : NaN);
  const label = [cityText(record, CITY.NAME), cityText(record, CITY.DIVISION), cityText(record, CITY.COUNTRY)]
    .filter(Boolean)
    .join(', ');
  return {
    label,
    latitude,
    longitude,
    grid: latLonToMaidenhead(latitude, longitude),
    source: 'Offline GeoNames city database',
    grid_source: 'Derived from offline named location',
    datum: 'WGS 84',
    population: cityPopulation(record),
    country_code: cityText(record, CITY.COUNTRY_CODE),
    admin_code: cityText(record, CITY.DIVISION_CODE),
  };
}

/**
 * A record as it is stored for an endpoint: coordinates checked (NaN when blank or out of range), the
 * grid upper case or computed from the coordinates ('' when neither), and the grid source, datum and
 * source filled in when not given.
 */
export function completeLocation(record) {
  const latitude = coordinateNumber(record?.latitude, -90, 90);
  const longitude = coordinateNumber(record?.longitude, -180, 180);
  const given = String(record?.grid ?? '').trim().toUpperCase();
  const located = !Number.isNaN(latitude) && !Number.isNaN(longitude);
  let grid = '';
  let gridSource = 'Unavailable';
  if (validMaidenheadGrid(given)) {
    grid = given;
    gridSource = 'Supplied grid';
  } else if (located) {
    grid = latLonToMaidenhead(latitude, longitude);
    gridSource = 'Calculated from coordinates';
  }
  const text = (v) => (typeof v === 'string' && v.trim() !== '' ? v : '');
  return {
    ...record,
    latitude,
    longitude,
    grid,
    grid_source: text(record?.grid_source) || gridSource,
    datum: text(record?.datum) || 'WGS 84',
    source: text(record?.source) || 'User entry',
  };
}

/** The place name of a record for display: named_location, location_label or label ('' when none). */
export function locationName(record) {
  for (const key of ['named_location', 'location_label', 'label']) {
    const value = record?.[key];
    if (typeof value === 'string' && value.trim() !== '') return value.trim();
  }
  return '';
}
