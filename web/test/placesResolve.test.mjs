// Turning endpoint text into location records: grids and coordinate pairs, database candidates, the
// rule for taking a candidate without asking, the online lookup's replies, and assignment.
import { describe, test, beforeEach, afterEach } from 'node:test';
import assert from 'node:assert/strict';
import { resolveLocationDirect } from '../src/places/directForms.js';
import { candidateToLocation, completeLocation } from '../src/places/locationRecord.js';
import { pickWithoutAsking } from '../src/places/placeChoice.js';
import { geocodeOnline } from '../src/places/geocodeOnline.js';
import { NOT_FOUND_MESSAGE, ensureLocations, findLocation, missingEndpoints } from '../src/places/resolveOne.js';
import { directFormProblem } from '../src/places/directForms.js';
import { assignLocation, refreshDestinationInputPreference } from '../src/places/assignLocation.js';
import { state } from '../src/state/state.js';
import { FIXTURE_RECORDS, fixtureDatabase } from './fixtures/placesFixture.mjs';

test('grids and coordinate pairs resolve directly; anything else goes to the search', () => {
  const cases = [
    ['fn31pr', { label: 'FN31PR', grid: 'FN31PR', lat: 41.729167, lon: -72.708333, source: 'Maidenhead grid center' }],
    ['FN 31', { label: 'FN31', grid: 'FN31', lat: 41.5, lon: -73, source: 'Maidenhead grid center' }],
    [' jo22 ', { label: 'JO22', grid: 'JO22', lat: 52.5, lon: 5, source: 'Maidenhead grid center' }],
    ['FN31PR12', { label: 'FN31PR12', grid: 'FN31PR12', lat: 41.71875, lon: -72.7375, source: 'Maidenhead grid center' }],
    ['41.5 -81.7', { label: '41.50000, -81.70000', grid: 'EN91DM', lat: 41.5, lon: -81.7, source: 'Manual coordinates' }],
    ['41.5;-81.7', { label: '41.50000, -81.70000', grid: 'EN91DM', lat: 41.5, lon: -81.7, source: 'Manual coordinates' }],
    ['-33.9, 151.2', { label: '-33.90000, 151.20000', grid: 'QF56OC', lat: -33.9, lon: 151.2, source: 'Manual coordinates' }],
    ['90,,180', { label: '90.00000, 180.00000', grid: 'AR09AX', lat: 90, lon: 180, source: 'Manual coordinates' }],
  ];
  for (const [text, want] of cases) {
    const got = resolveLocationDirect(text);
    assert.ok(got, text);
    assert.equal(got.label, want.label, text);
    assert.equal(got.grid, want.grid, text);
    assert.ok(Math.abs(got.latitude - want.lat) < 1e-6 && Math.abs(got.longitude - want.lon) < 1e-6, text);
    assert.equal(got.source, want.source, text);
    assert.equal(got.grid_source, want.source === 'Manual coordinates' ? 'Calculated from manual coordinates' : 'Manual Route grid');
  }
  for (const text of ['FN31PR1', 'FN3', 'SA00', 'FN31PY', '91 10', '0 181', '1 2 3', '45', '0x10 0x20', 'Infinity 0', 'Paris', '', 'fn31pſ']) {
    assert.equal(resolveLocationDirect(text), null, text);
  }
});

test('a database candidate becomes a record with label, grid and database fields', () => {
  const paris = FIXTURE_RECORDS.find((r) => r[0] === 'Paris' && r[2] === 'FR');
  assert.deepEqual(candidateToLocation({ record: paris, score: 115 }), {
    label: 'Paris, Île-de-France, France',
    latitude: 48.85341,
    longitude: 2.3488,
    grid: 'JN18EU',
    source: 'Offline GeoNames city database',
    grid_source: 'Derived from offline named location',
    datum: 'WGS 84',
    population: 2138551,
    country_code: 'FR',
    admin_code: '11',
  });
  const noDivision = ['Vaduz', 'Vaduz', 'LI', 'Liechtenstein', '', '', 47.14, 9.52, null, 'vaduz', '', 'liechtenstein'];
  const record = candidateToLocation({ record: noDivision, score: 100 });
  assert.equal(record.label, 'Vaduz, Liechtenstein');
  assert.equal(record.population, 0);
});

test('assigned records get checked coordinates, a grid and its source', () => {
  const cases = [
    [{ latitude: '41.7', longitude: -72.7, grid: ' fn31pr ' }, { grid: 'FN31PR', grid_source: 'Supplied grid', lat: 41.7 }],
    [{ latitude: 41.7, longitude: -72.7, grid: 'nonsense' }, { grid: 'FN31PQ', grid_source: 'Calculated from coordinates', lat: 41.7 }],
    [{ latitude: 41.7, longitude: -72.7 }, { grid: 'FN31PQ', grid_source: 'Calculated from coordinates', lat: 41.7 }],
    [{ latitude: 95, longitude: -72.7, grid: 'FN31' }, { grid: 'FN31', grid_source: 'Supplied grid', lat: NaN }],
    [{ latitude: '', longitude: null }, { grid: '', grid_source: 'Unavailable', lat: NaN }],
    [{ latitude: 1, longitude: 1, grid_source: 'Logger grid' }, { grid: 'JJ01MA', grid_source: 'Logger grid', lat: 1 }],
  ];
  for (const [input, want] of cases) {
    const record = completeLocation(input);
    assert.equal(record.grid, want.grid, JSON.stringify(input));
    assert.equal(record.grid_source, want.grid_source, JSON.stringify(input));
    assert.ok(Object.is(record.latitude, want.lat), JSON.stringify(input));
    assert.equal(record.datum, 'WGS 84');
    assert.equal(record.source, 'User entry');
  }
});

test('the best candidate is taken without asking only when it is alone or clearly ahead of a detailed text', () => {
  const c = (score) => ({ record: [], score });
  const cases = [
    ['Paris', [c(100)], 0],
    ['Paris', [c(120), c(100)], null], // no comma: always ask
    ['Paris, Texas', [c(120), c(115)], 0],
    ['Paris, Texas', [c(120), c(115.01)], null],
    ['Paris,', [c(120), c(100)], null], // one part only
    ['Paris, Texas', [], null],
  ];
  for (const [text, candidates, index] of cases) {
    assert.equal(pickWithoutAsking(text, candidates), index === null ? null : candidates[index], `${text} ${candidates.length}`);
  }
});

describe('online lookup replies', () => {
  const reply = (status, body, type = 'text/plain') =>
    async () => new Response(body, { status, headers: { 'Content-Type': type } });

  test('a found place, with its source and datum', async () => {
    let asked;
    const fetchFn = async (url) => {
      asked = url;
      return new Response(JSON.stringify({ label: 'Tórshavn, Faroe Islands', latitude: 62.01, longitude: -6.77, grid: 'IP62NA' }));
    };
    assert.deepEqual(await geocodeOnline('Tórshavn & co', fetchFn), {
      label: 'Tórshavn, Faroe Islands',
      latitude: 62.01,
      longitude: -6.77,
      grid: 'IP62NA',
      source: 'Online place-name lookup',
      datum: 'WGS 84',
    });
    assert.equal(asked, '/api/geocode?q=T%C3%B3rshavn%20%26%20co');
  });

  test('nothing found: unreadable or unusable replies, no host', async () => {
    const cases = [
      reply(200, 'not json'),
      reply(200, JSON.stringify({ label: 'x', latitude: 'north', longitude: 3 })),
      reply(200, JSON.stringify([])),
      async () => {
        throw new TypeError('Failed to fetch');
      },
    ];
    for (const fetchFn of cases) assert.equal(await geocodeOnline('Atlantis', fetchFn), null);
    assert.equal(await geocodeOnline('Atlantis', undefined), null);
  });

  test('failing replies carry the host text', async () => {
    await assert.rejects(geocodeOnline('Atlantis', reply(404, 'Location not found\n')), { message: 'Location not found' });
    await assert.rejects(
      geocodeOnline('Atlantis', reply(403, 'Online place-name lookup is disabled. Enable Geocoding in Integration settings or use a grid/coordinates.\n')),
      { message: 'Online place-name lookup is disabled. Enable Geocoding in Integration settings or use a grid/coordinates.' },
    );
    await assert.rejects(geocodeOnline('Atlantis', reply(502, '')), { message: 'Online place-name lookup failed (HTTP 502).' });
  });
});

describe('finding and assigning endpoints', () => {
  let saved;
  beforeEach(() => {
    saved = globalThis.ORVEX_CITY_DATA;
    globalThis.ORVEX_CITY_DATA = fixtureDatabase();
    Object.assign(state, { origin: null, destination: null, recentLocations: [], savedLocations: [], settings: {} });
  });
  afterEach(() => {
    globalThis.ORVEX_CITY_DATA = saved;
  });

  test('grid first, then the database; the online lookup only when allowed', async () => {
    assert.equal((await findLocation('origin', 'Richmond, BC')).label, 'Richmond, British Columbia, Canada');
    assert.equal((await findLocation('origin', 'FN31')).source, 'Maidenhead grid center');
    await assert.rejects(findLocation('origin', 'Atlantis', { online: false }), { message: NOT_FOUND_MESSAGE });
    globalThis.ORVEX_CITY_DATA = fixtureDatabase([]);
    await assert.rejects(findLocation('origin', 'Silsbee TX', { online: false }), { message: NOT_FOUND_MESSAGE });
  });

  test('assignment stores the record, remembers it once per place and can be told not to', () => {
    const stored = assignLocation('origin', { label: 'Home', latitude: 41.7, longitude: -72.7 });
    assert.equal(state.origin, stored);
    assert.equal(stored.grid, 'FN31PQ');
    assignLocation('destination', { label: 'Same spot again', latitude: 41.7, longitude: -72.7, savedName: 'Shack' });
    assert.deepEqual(state.recentLocations.map((r) => [r.label, r.savedName]), [['Same spot again', undefined]]);
    assignLocation('destination', { label: 'Elsewhere', latitude: 10, longitude: 10 }, false);
    assert.equal(state.recentLocations.length, 1);
    assignLocation('destination', { label: 'Nowhere', latitude: '', longitude: '' });
    assert.equal(state.recentLocations.length, 1);
    assert.equal(assignLocation('sideways', { latitude: 1, longitude: 1 }), null);
  });

  test('an integration destination is recorded with the nearby-name outcome', () => {
    assignLocation('origin', { label: 'Hartford', latitude: 41.76, longitude: -72.68 });
    assignLocation('destination', { named_location: 'Boston, MA', latitude: 42.36, longitude: -71.06, grid: 'FN42', auto_enriched: true });
    assert.equal(state.destination.named_location_autofilled, true);
    assert.ok(Math.abs(state.destination.named_location_distance_miles - 93) < 2);
    state.settings.nearby_location_autofill = 'No';
    assert.equal(refreshDestinationInputPreference(), false);
    assert.equal(state.destination.named_location_autofilled, false);
  });

  test('ensureLocations fails when an endpoint stays unresolved', async () => {
    assignLocation('origin', { latitude: 41.7, longitude: -72.7 });
    await assert.rejects(ensureLocations(), { message: 'The DX station is not resolved yet: enter its grid, coordinates or place name.' });
    assert.match(missingEndpoints({ origin: null, destination: state.origin }), /^Your QTH is not resolved yet/);
    assert.match(missingEndpoints({ origin: null, destination: null }), /^Enter Your QTH and the DX station/);
    assignLocation('destination', { latitude: 51.5, longitude: -0.1 });
    const both = await ensureLocations();
    assert.equal(both.destination.grid, 'IO91WM');
  });
});

test('grid and coordinate slips are named before any look-up', async () => {
  const cases = [
    ['ZZ99', 'ZZ99 is not a grid locator: the first two letters run A–R.'],
    ['EM10AB1', 'EM10AB1 is not a grid locator: a locator has 4, 6 or 8 characters.'],
    ['em10zz', 'EM10ZZ is not a grid locator: the fifth and sixth characters are letters A–X.'],
    ['91 10', 'Latitude 91 is outside −90…90 (latitude first, then longitude).'],
    ['45 200', 'Longitude 200 is outside −180…180.'],
    ['EM10', ''],
    ['30.5 -97', ''],
    ['Paris', ''],
    ['Silsbee TX', ''],
  ];
  for (const [text, message] of cases) assert.equal(directFormProblem(text), message, text);
  // The slip is the answer even where an online look-up would be asked.
  await assert.rejects(findLocation('origin', 'ZZ99', { online: true }), { message: cases[0][1] });
});
