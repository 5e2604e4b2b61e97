// A complete position from whatever part of a location a contact carries: an operating or callbook
// grid, callbook coordinates, a city name, or only a state/province or country, with the offline place
// database supplying the names and saying how precise the result is.
import { coordinateNumber, latLonToMaidenhead, maidenheadToLatLon, validMaidenheadGrid } from '../geo/maidenhead.js';
import { assignLocation } from '../places/assignLocation.js';
import { CITY, cityText } from '../places/cityFields.js';
import { candidateToLocation } from '../places/locationRecord.js';
import { searchOfflineCities } from '../places/placeSearch.js';
import { countryCentreFallback } from './countryFallback.js';
import { state } from '../state/state.js';
import { enrichmentTarget, mergeContact, redrawContactSummary } from './enrichmentTargets.js';
import { strictNumber } from './nearestPlace.js';
import { nearestOfflinePlace, regionalCentroid } from './offlinePlaces.js';

const text = (value) => (value === null || value === undefined ? '' : String(value).trim());
const joinNames = (...names) => names.map(text).filter(Boolean).join(', ');
const BROAD_ACCURACY = /country|regional|postal/;

/** True when the record's latitude and longitude convert to finite numbers (blank text does not). */
export function _enrichedUsable(record) {
  return Number.isFinite(strictNumber(record?.latitude)) && Number.isFinite(strictNumber(record?.longitude));
}

/** The contact's city, region and country names, as the fall-backs read them. */
export function contactNames(contact) {
  return {
    city: text(contact?.qth) || text(contact?.city) || text(contact?.address_city),
    region: text(contact?.state) || text(contact?.province),
    country: text(contact?.country) || text(contact?.address_country),
  };
}

// The contact's own value of a member when it has one, else the fall-back's.
const own = (contact, key, fallback) => text(contact[key]) || fallback;

function fromPosition(contact, names, latitude, longitude, nearby, defaults) {
  const qth = names.city || nearby?.qth || '';
  const state = names.region || nearby?.state || '';
  const country = names.country || nearby?.country || '';
  return mergeContact(contact, {
    grid: defaults.grid,
    latitude,
    longitude,
    qth,
    state,
    country,
    location_label: joinNames(qth, state, country),
    location_accuracy: own(contact, 'location_accuracy', defaults.accuracy),
    location_confidence: own(contact, 'location_confidence', defaults.confidence),
    grid_source: own(contact, 'grid_source', defaults.gridSource),
    location_source: own(contact, 'location_source', defaults.source),
  });
}

function fromCity(contact, names) {
  const first = searchOfflineCities(joinNames(names.city, names.region, names.country), 5)[0];
  if (!first) return null;
  const place = candidateToLocation(first);
  const state = names.region || cityText(first.record, CITY.DIVISION);
  const country = names.country || cityText(first.record, CITY.COUNTRY);
  return mergeContact(contact, {
    grid: place.grid,
    latitude: place.latitude,
    longitude: place.longitude,
    qth: names.city,
    state,
    country,
    location_label: joinNames(names.city, state, country),
    grid_source: 'Derived from callbook named location',
    location_accuracy: 'City-level',
    location_confidence: 'Medium',
    location_source: 'Offline GeoNames match from callbook demographics',
  });
}

/**
 * The contact completed from the best detail it has, in this order: a valid grid (its centre, names
 * from the nearest place within 250 miles), valid coordinates (names from the nearest place unless the
 * contact says the position is only country-, region- or postal-level), a city found offline, or the
 * centroid of its region/country, or else the reference point of the call's DXCC entity. The contact's
 * own values win where it has them; a contact with none of these details is returned unchanged.
 */
export function locationFallbackFromAvailableDetails(contact) {
  if (!contact || typeof contact !== 'object') return contact;
  const grid = text(contact.grid).toUpperCase();
  const latitude = coordinateNumber(contact.latitude, -90, 90);
  const longitude = coordinateNumber(contact.longitude, -180, 180);
  const names = contactNames(contact);

  if (validMaidenheadGrid(grid)) {
    const [lat, lon] = maidenheadToLatLon(grid);
    return fromPosition(contact, names, lat, lon, nearestOfflinePlace(lat, lon, 250), {
      grid, accuracy: 'Grid-level', confidence: 'High', gridSource: 'Operating/callbook grid', source: 'Operating/callbook grid',
    });
  }
  if (Number.isFinite(latitude) && Number.isFinite(longitude)) {
    const broad = BROAD_ACCURACY.test(text(contact.location_accuracy).toLowerCase());
    return fromPosition(contact, names, latitude, longitude, broad ? null : nearestOfflinePlace(latitude, longitude), {
      grid: latLonToMaidenhead(latitude, longitude),
      accuracy: 'Coordinate-level',
      confidence: 'Medium',
      gridSource: 'Calculated from callbook coordinates',
      source: 'Callbook coordinates',
    });
  }
  if (names.city) {
    const found = fromCity(contact, names);
    if (found) return found;
  }
  const centroid = regionalCentroid(names.region, names.country);
  if (!centroid) {
    // Nothing but the call itself: its entity's reference point, when the country file knows it.
    const entity = countryCentreFallback(contact);
    return entity ? mergeContact(contact, entity) : contact;
  }
  const state = names.region || centroid.state;
  const country = names.country || centroid.country;
  return mergeContact(contact, { ...centroid, state, country, location_label: joinNames(state, country) });
}

/** The same completion, under the name the log book knows it by. */
export function locationFallbackFromGrid(contact) {
  return locationFallbackFromAvailableDetails(contact);
}

// The contact of a context as its owner holds it: the log book's entry, or the selected spot's details.
function contextContact(context, call, options) {
  const target = enrichmentTarget(context);
  const held = target?.read?.() ?? null;
  if (!held || typeof held !== 'object') return null;
  if (context === 'logbook') return { ...held };
  if (context === 'cluster') {
    return { callsign: call, grid: text(held.grid) || text(options.existingGrid), qth: held.qth, state: held.state, country: held.country };
  }
  return null;
}

/**
 * When a callbook cannot be asked: completes the contact of a "logbook" or "cluster" context from its
 * own details, stores it back with its owner, and, with a usable position, makes it the Route
 * destination. Returns the completed contact, or null when it has neither a city nor a position.
 */
export function applyGridLocationFallback(context, call, options = {}) {
  const contact = contextContact(context, call, options);
  if (!contact) return null;
  const done = locationFallbackFromAvailableDetails({ ...contact });
  const names = contactNames(done);
  const usable = _enrichedUsable(done);
  if (!names.city && !usable) return null;

  const target = enrichmentTarget(context);
  if (context === 'logbook') {
    target.commit(mergeContact(contact, done), { call, callbook: false });
  } else {
    const spot = target.read();
    target.commit(
      {
        ...spot,
        qth: done.qth,
        state: done.state,
        country: done.country,
        grid: validMaidenheadGrid(done.grid) ? text(done.grid).toUpperCase() : spot.grid,
        location_source: done.location_source,
        location_accuracy: done.location_accuracy,
      },
      { call, callbook: false },
    );
  }
  // The route's destination belongs to the route's DX call: the log book's contact of another station
  // (the log book following a logger while the route shows someone else) must not lend it its position.
  const routeCall = text(state.dxCall).toUpperCase();
  const otherStation = context === 'logbook' && routeCall !== '' && routeCall !== text(call).toUpperCase();
  if (usable && !otherStation) {
    const latitude = strictNumber(done.latitude);
    const longitude = strictNumber(done.longitude);
    const named = joinNames(names.city, names.region, names.country);
    const grid = text(done.grid).toUpperCase();
    assignLocation(
      'destination',
      {
        label: text(done.location_label) || named || grid,
        named_location: named,
        latitude,
        longitude,
        grid: validMaidenheadGrid(grid) ? grid : latLonToMaidenhead(latitude, longitude),
        grid_source: text(done.grid_source) || 'Derived from available geographic details',
        source: text(done.location_source) || 'Offline geographic fallback',
        location_accuracy: text(done.location_accuracy),
        location_confidence: text(done.location_confidence),
        auto_enriched: true,
      },
      true,
    );
  }
  redrawContactSummary();
  return done;
}
