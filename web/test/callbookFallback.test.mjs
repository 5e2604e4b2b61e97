// Location fall-backs from partial contact details: the four kinds of contact (grid only, coordinates
// with a coarse accuracy, country only, nothing), the geography warnings, and the nearest-place and
// centroid indexes against their plain scans on the real place database.
import { before, beforeEach, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { decodePlaceDatabase } from '../src/places/placeFormat.js';
import { EARTH_RADIUS_MILES } from '../src/geo/earth.js';
import { callbookGeographyWarnings } from '../src/callbook/geographyWarnings.js';
import { setEnrichmentTarget } from '../src/callbook/enrichmentTargets.js';
import { applyGridLocationFallback, locationFallbackFromAvailableDetails } from '../src/callbook/locationFallback.js';
import { createNearestPlaceIndex, nearestOfflinePlaceScan } from '../src/callbook/nearestPlace.js';
import { nearestOfflinePlace, regionalCentroid } from '../src/callbook/offlinePlaces.js';
import { createRegionIndex, recordMatches, regionalCentroidScan } from '../src/callbook/regionalCentroid.js';
import { state } from '../src/state/state.js';

const US = 'united states|united states of america|usa|u s a|us|u s|america';
// Lat, lon 40 + this many degrees north is 80.2 statute miles away on the model's sphere.
const EIGHTY_MILES_NORTH = 80.2 / ((EARTH_RADIUS_MILES * Math.PI) / 180);

// A small database made for the cases: two places near JO22's centre, three Canadian places (one without a
// population), Brussels and Lille either side of a border, a town 80 miles north of 40°N 100°W, two
// places near the pole, and two places that share one spot.
const RECORDS = [
  ['Lelystad', 'Lelystad', 'NL', 'Netherlands', 'Flevoland', '16', 52.50833, 5.475, 76000, 'lelystad', 'flevoland|16', 'netherlands|nl|nld|holland'],
  ['Amsterdam', 'Amsterdam', 'NL', 'Netherlands', 'North Holland', '07', 52.37403, 4.88969, 741636, 'amsterdam', 'north holland|07', 'netherlands|nl|nld|holland'],
  ['Toronto', 'Toronto', 'CA', 'Canada', 'Ontario', '08', 43.70011, -79.4163, 2600000, 'toronto', 'ontario|08|on', 'canada|ca|can'],
  ['Montreal', 'Montreal', 'CA', 'Canada', 'Quebec', '10', 45.50884, -73.58781, 1600000, 'montreal', 'quebec|10|qc', 'canada|ca|can'],
  ['Tiny', 'Tiny', 'CA', 'Canada', 'Nunavut', '14', 63.0, -95.0, 0, 'tiny', 'nunavut|14|nu', 'canada|ca|can'],
  ['Brussels', 'Brussels', 'BE', 'Belgium', 'Brussels Capital', 'BRU', 50.85045, 4.34878, 1019022, 'brussels|bruxelles', 'brussels capital|bru', 'belgium|be|bel'],
  ['Lille', 'Lille', 'FR', 'France', 'Hauts-de-France', '32', 50.63297, 3.05858, 228328, 'lille', 'hauts de france|32', 'france|fr|fra'],
  ['Testville', 'Testville', 'US', 'United States', 'Kansas', 'KS', 40 + EIGHTY_MILES_NORTH, -100, 5000, 'testville', 'kansas|ks', US],
  ['Polar East', 'Polar East', 'XX', 'Polar', '', '', 89, 20, 10, 'polar east', '', 'polar'],
  ['Polar South', 'Polar South', 'XX', 'Polar', '', '', 88, 0, 10, 'polar south', '', 'polar'],
  ['Seekirchen am Wallersee', 'Seekirchen am Wallersee', 'AT', 'Austria', 'Salzburg', '05', 47.9, 13.13333, 3579, 'seekirchen am wallersee', 'salzburg|05', 'austria|at|aut'],
  ['Seewalchen', 'Seewalchen', 'AT', 'Austria', 'Salzburg', '05', 47.9, 13.13333, 1054, 'seewalchen', 'salzburg|05', 'austria|at|aut'],
];

beforeEach(() => {
  globalThis.ORVEX_CITY_DATA = { records: RECORDS };
});

const close = (a, b, digits = 6) => assert.equal(Number(a).toFixed(digits), Number(b).toFixed(digits));

describe('completing a contact', () => {
  test('grid only: the centre of the square, named after the nearest place, graded Grid-level / High', () => {
    const done = locationFallbackFromAvailableDetails({ callsign: 'PA1XYZ', grid: 'jo22' });
    assert.deepEqual([done.grid, done.latitude, done.longitude], ['JO22', 52.5, 5]);
    assert.deepEqual([done.qth, done.state, done.country], ['Amsterdam', 'North Holland', 'Netherlands']);
    assert.equal(done.location_label, 'Amsterdam, North Holland, Netherlands');
    assert.deepEqual([done.location_accuracy, done.location_confidence, done.grid_source], ['Grid-level', 'High', 'Operating/callbook grid']);
    // The contact's own names and grading stay.
    const own = locationFallbackFromAvailableDetails({ grid: 'JO22', qth: 'Almere', location_accuracy: 'User-supplied coordinate' });
    assert.deepEqual([own.qth, own.state, own.location_accuracy], ['Almere', 'North Holland', 'User-supplied coordinate']);
  });

  test('coordinates graded country-level take no names from nearby places', () => {
    const contact = { latitude: '52.37', longitude: '4.89', location_accuracy: 'Country-level approximation', country: 'Netherlands' };
    const done = locationFallbackFromAvailableDetails(contact);
    assert.deepEqual([done.qth ?? '', done.state ?? '', done.country], ['', '', 'Netherlands']);
    assert.equal(done.location_label, 'Netherlands');
    assert.equal(done.grid, 'JO22KI');
    assert.deepEqual([done.location_accuracy, done.location_confidence], ['Country-level approximation', 'Medium']);
    const precise = locationFallbackFromAvailableDetails({ latitude: 52.37, longitude: 4.89 });
    assert.deepEqual([precise.qth, precise.location_accuracy, precise.grid_source], ['Amsterdam', 'Coordinate-level', 'Calculated from callbook coordinates']);
  });

  test('country only: the population-weighted centre of its places; a region narrows it', () => {
    const done = locationFallbackFromAvailableDetails({ callsign: 'VE3ABC', country: 'Canada' });
    const w = [Math.log10(2600000), Math.log10(1600000), 1];
    const lat = (w[0] * 43.70011 + w[1] * 45.50884 + w[2] * 63.0) / (w[0] + w[1] + w[2]);
    const lon = (w[0] * -79.4163 + w[1] * -73.58781 + w[2] * -95.0) / (w[0] + w[1] + w[2]);
    close(done.latitude, lat);
    close(done.longitude, lon);
    assert.deepEqual([done.country, done.state ?? '', done.location_label], ['Canada', '', 'Canada']);
    assert.deepEqual([done.location_accuracy, done.location_confidence, done.location_source], [
      'Country-level approximation', 'Low', 'Offline GeoNames country centroid',
    ]);
    const region = locationFallbackFromAvailableDetails({ state: 'QC', country: 'canada' });
    assert.deepEqual([region.state, region.country, region.location_label], ['QC', 'canada', 'QC, canada']);
    close(region.latitude, 45.50884);
    assert.equal(region.location_accuracy, 'Regional approximation');
    assert.equal(recordMatches(RECORDS[3], 'Québec', 'CAN'), true);
    assert.equal(recordMatches(RECORDS[3], 'Ontario', ''), false);
  });

  test('a city found offline places the contact there', () => {
    const done = locationFallbackFromAvailableDetails({ qth: 'Lille', country: 'France' });
    assert.deepEqual([done.latitude, done.longitude, done.state, done.location_accuracy], [50.63297, 3.05858, 'Hauts-de-France', 'City-level']);
  });

  test('nothing to go on: the contact comes back unchanged and the context fall-back gives nothing', () => {
    const bare = { callsign: 'K1ABC', name: 'Pat' };
    assert.deepEqual(locationFallbackFromAvailableDetails({ ...bare }), bare);
    const committed = [];
    setEnrichmentTarget('logbook', { read: () => ({ ...bare }), commit: (c) => committed.push(c) });
    assert.equal(applyGridLocationFallback('logbook', 'K1ABC'), null);
    assert.deepEqual(committed, []);
  });

  test('a spot with only a grid moves the Route destination and keeps its details', () => {
    const spot = { dx_call: 'PA1XYZ', grid: '', qth: '', state: '', country: '' };
    let held = spot;
    setEnrichmentTarget('cluster', { read: () => held, commit: (s) => (held = s) });
    state.destination = null;
    const done = applyGridLocationFallback('cluster', 'PA1XYZ', { existingGrid: 'JO22' });
    assert.equal(done.qth, 'Amsterdam');
    assert.deepEqual([held.grid, held.qth, held.location_accuracy], ['JO22', 'Amsterdam', 'Grid-level']);
    assert.deepEqual([state.destination.grid, state.destination.latitude, state.destination.auto_enriched], ['JO22', 52.5, true]);
    assert.equal(state.destination.label, 'Amsterdam, North Holland, Netherlands');
  });

  test("the log book's contact of another station than the route's keeps the route's destination", () => {
    let held = { callsign: 'JA1XYZ', grid: 'PM95' };
    setEnrichmentTarget('logbook', { read: () => held, commit: (c) => (held = c) });
    state.destination = null;
    state.dxCall = 'W1AW';
    assert.ok(applyGridLocationFallback('logbook', 'JA1XYZ'));
    assert.ok(held.location_accuracy, 'the log book contact is still completed');
    assert.equal(state.destination, null, 'W1AW is not analysed at JA1XYZ’s grid');
    state.dxCall = 'JA1XYZ';
    applyGridLocationFallback('logbook', 'JA1XYZ');
    assert.equal(state.destination.grid, 'PM95');
    state.dxCall = '';
  });
});

describe('geography warnings', () => {
  test('a country, region or city that does not fit the position is named', () => {
    const brussels = { latitude: 50.85, longitude: 4.35 };
    assert.deepEqual(callbookGeographyWarnings({ country: 'France', state: 'Brussels Capital' }, brussels), [
      'Callbook country "France" conflicts with coordinate-derived Belgium.',
    ]);
    assert.deepEqual(callbookGeographyWarnings({ address_country: 'Belgium', province: 'Flanders' }, brussels), [
      'Callbook state/province "Flanders" conflicts with coordinate-derived Brussels Capital.',
    ]);
    assert.deepEqual(callbookGeographyWarnings({ qth: 'Testville', state: 'Kansas', country: 'USA' }, { latitude: 40, longitude: -100 }), [
      'Callbook city "Testville" is about 80 miles from the supplied grid/coordinates.',
    ]);
    // No position, or no place within 300 miles: nothing to judge by.
    assert.deepEqual(callbookGeographyWarnings({ country: 'France' }, { latitude: '', longitude: 4 }), []);
    assert.deepEqual(callbookGeographyWarnings({ country: 'France' }, { latitude: -40, longitude: -140 }), []);
    // A place without a division in the database cannot contradict a state.
    assert.deepEqual(callbookGeographyWarnings({ state: 'Anything' }, { latitude: 88, longitude: 0 }), []);
  });
});

describe('nearest place', () => {
  test('longitude differences shrink with latitude but never below 0.15; the first of two places at one spot wins', () => {
    const near = nearestOfflinePlace(89, 0);
    assert.equal(near.qth, 'Polar South', 'with cos(89°) Polar East would be nearer');
    close(near.distance_miles, 69, 9);
    assert.equal(nearestOfflinePlace(47.9, 13.13333).qth, 'Seekirchen am Wallersee');
    assert.equal(nearestOfflinePlace(0, 0), null);
    assert.equal(nearestOfflinePlace('', 0), null);
    assert.equal(nearestOfflinePlace(52.5, 5, 10).qth, 'Amsterdam');
    assert.equal(nearestOfflinePlace(52.5, 5, 9), null);
  });
});

describe('indexes agree with the plain scans on the real database', () => {
  let records;
  before(() => {
    records = decodePlaceDatabase(readFileSync(new URL('../data/out/places.bin', import.meta.url))).records;
  });

  test('nearest place for points everywhere, at every radius', () => {
    const index = createNearestPlaceIndex(records);
    const points = [[89.9, 179.99], [-89.9, -179.99], [0, 179.999], [0, -179.999], [47.9, 13.13333], [-54.8, -68.3], [71, -8], [30, -40]];
    for (let k = 1; k <= 300; k += 1) points.push([((k * 73.13) % 180) - 90, ((k * 151.7) % 360) - 180]);
    // Exactly at places, so ties between places at one spot are exercised.
    for (let k = 0; k < records.length; k += 997) points.push([records[k][6], records[k][7]]);
    for (const [lat, lon] of points) {
      // The scan's nearest place does not depend on the radius; only whether it is close enough does.
      const scanned = nearestOfflinePlaceScan(records, lat, lon, Infinity);
      for (const max of [250, 300, 3, 20000]) {
        const found = index.nearest(lat, lon, max);
        const expected = scanned && scanned.distance_miles <= max ? scanned : null;
        assert.equal(found?.record ?? null, expected?.record ?? null, `${lat},${lon} within ${max}`);
        assert.equal(found?.distance_miles, expected?.distance_miles);
      }
    }
  });

  test('centroids of countries and regions by their names, codes and short forms', () => {
    const index = createRegionIndex(records);
    const queries = [
      ['', 'Canada'], ['', 'USA'], ['', 'de'], ['', 'Japan'], ['', 'united kingdom'], ['', 'scotland'], ['Texas', ''],
      ['tx', 'us'], ['Bavaria', 'Germany'], ['ontario', 'canada'], ['Georgia', ''], ['', 'Georgia'], ['', 'Atlantis'],
      ['', ''], ['  ', '—'], ['Île-de-France', 'FR'], ['new', ''], ['', 'ia'],
    ];
    for (const [region, country] of queries) {
      assert.deepEqual(index.centroid(region, country), regionalCentroidScan(records, region, country), `${region}/${country}`);
    }
    assert.equal(regionalCentroidScan(records, '', 'Canada').country, 'Canada');
    assert.equal(regionalCentroid('', ''), null);
  });
});
