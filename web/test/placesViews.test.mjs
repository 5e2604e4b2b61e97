// What the location views show: the resolved line, the DX field under the nearby-name rule, the route
// summary, the DX grid note, and the saved and recent lists.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { resolvedLineText } from '../src/places/resolvedLine.js';
import { destinationFieldText, nearbyRadiusMiles } from '../src/places/nearbyName.js';
import { routeSummaryValues } from '../src/places/routeSummary.js';
import { dxGridNote } from '../src/places/dxGridOverride.js';
import { libraryChoices, libraryEntry, withRecentLocation, withSavedLocation } from '../src/places/locationLibrary.js';

test('resolved line: the unresolved prompts, the base line, and each addition in order', () => {
  assert.equal(resolvedLineText('origin', null), 'Use a 4/6/8-character Maidenhead grid, coordinates, or a complete place name.');
  assert.equal(resolvedLineText('destination', null), 'Destination grid, coordinates, or place.');
  assert.equal(
    resolvedLineText('origin', { label: 'FN31', grid: 'FN31', grid_source: 'Manual Route grid', latitude: 41.5, longitude: -73, source: 'Maidenhead grid center', datum: 'WGS 84' }),
    'Location: FN31 | Grid: FN31 | Grid source: Manual Route grid | Coordinates: 41.5000, -73.0000 | Source: Maidenhead grid center (WGS 84)',
  );
  assert.equal(
    resolvedLineText('destination', { latitude: NaN, longitude: 2 }),
    'Location: Unavailable | Grid: Unavailable | Grid source: Resolved destination | Coordinates: Unavailable | Source: User entry (WGS 84)',
  );
  const enriched = {
    label: 'K1ABC',
    location_label: 'Ignored, CT',
    named_location: 'Hartford, Connecticut',
    grid: 'FN31PS',
    grid_source: 'Callbook grid',
    latitude: 41.76,
    longitude: -72.68,
    source: 'QRZ',
    datum: 'WGS 84',
    callbook_address_city: 'West Hartford',
    location_accuracy: 'Street address',
    location_confidence: 'High',
    retrieved_at: '2024-06-01T12:00:00Z',
    named_location_autofilled: true,
    named_location_distance_miles: 12.4,
    location_warnings: ['Portable call.', 'Grid older than a year.'],
  };
  assert.equal(
    resolvedLineText('destination', enriched, 300),
    'Location: Hartford, Connecticut | Grid: FN31PS | Grid source: Callbook grid | Coordinates: 41.7600, -72.6800 | ' +
      'Source: QRZ (WGS 84) | Registered address city: West Hartford | Street address; High confidence; ' +
      'retrieved 2024-06-01T12:00:00Z | Nearby named location auto-filled (12 mi; 300 mi threshold) | ' +
      'Warning: Portable call. Grid older than a year.',
  );
  // The address city is left out when it is the place already named (after normalization); the
  // auto-fill note belongs to the destination only.
  const same = { ...enriched, callbook_address_city: 'HARTFORD', location_warnings: [] };
  assert.doesNotMatch(resolvedLineText('destination', same), /Registered address/);
  assert.doesNotMatch(resolvedLineText('origin', same), /auto-filled/);
});

test('nearby-name rule: a named integration destination within the radius shows its name', () => {
  const home = { latitude: 41.76, longitude: -72.68 };
  // About 300 and 600 statute miles from home along the same meridian (1° ≈ 69.09 mi).
  const dx = (miles, extra = {}) => ({
    label: 'FN', grid: 'FN00', named_location: 'Somewhere, PA', auto_enriched: true,
    latitude: 41.76 - miles / 69.09, longitude: -72.68, ...extra,
  });
  const cases = [
    [dx(300), home, {}, 'Somewhere, PA', true],
    [dx(600), home, {}, 'FN00', false],
    [dx(600), home, { nearby_location_radius_miles: 700 }, 'Somewhere, PA', true],
    [dx(300), home, { nearby_location_autofill: 'No' }, 'FN00', false],
    [dx(300), null, {}, 'FN00', false],
    [dx(300, { named_location: '', location_label: 'Elsewhere, NY' }), home, {}, 'Elsewhere, NY', true],
    [dx(300, { named_location: '', location_label: '' }), home, {}, 'FN00', false],
    [dx(300, { auto_enriched: false }), home, {}, 'FN', false],
    [dx(300, { auto_enriched: false, label: '' }), home, {}, 'FN00', false],
  ];
  for (const [destination, origin, settings, text, autofilled] of cases) {
    const shown = destinationFieldText(destination, origin, settings);
    assert.deepEqual([shown.text, shown.autofilled], [text, autofilled], JSON.stringify({ destination, settings }));
  }
  assert.ok(Math.abs(destinationFieldText(dx(300), home, {}).distanceMiles - 300) < 1);
  assert.deepEqual([undefined, '', 'x', 0, 5000, '250'].map((r) => nearbyRadiusMiles({ nearby_location_radius_miles: r })), [500, 500, 500, 1, 3000, 250]);
});

test('route summary for each path selection', () => {
  const hartford = { latitude: 41.76, longitude: -72.68 };
  const london = { latitude: 51.5, longitude: -0.12 };
  assert.deepEqual(routeSummaryValues(hartford, london, 'Short path'), {
    distance: '3363',
    distanceHint: 'short path · statute miles',
    bearing: '52.3° NE',
    bearingHint: 'short-path initial bearing',
  });
  assert.deepEqual(routeSummaryValues(hartford, london, 'Long path'), {
    distance: '21538',
    distanceHint: 'long path · statute miles',
    bearing: '232.3° SW',
    bearingHint: 'long-path initial bearing',
  });
  assert.deepEqual(routeSummaryValues(hartford, london, 'Compare both'), {
    distance: 'SP 3363 / LP 21538',
    distanceHint: 'short / long · statute miles',
    bearing: 'SP 52° / LP 232°',
    bearingHint: 'short / long initial bearings',
  });
  // Due north by a hair west: never "360.0°".
  assert.equal(routeSummaryValues({ latitude: 0, longitude: 0 }, { latitude: 10, longitude: -0.0001 }, 'Short path').bearing, '0.0° N');
  assert.equal(routeSummaryValues(hartford, null, 'Short path'), null);
  assert.equal(routeSummaryValues(hartford, { latitude: NaN, longitude: 0 }, 'Short path'), null);
});

test('DX grid note names the grid source and accuracy', () => {
  assert.match(dxGridNote(null), /^Resolve a DX station or callsign\. Live operating grid takes priority/);
  assert.equal(
    dxGridNote({ grid_source: 'Operator override', grid_accuracy: 'Operator-entered Maidenhead grid', location_accuracy: 'Grid-level' }),
    'Grid source: Operator override | Operator-entered Maidenhead grid. Edit the grid and press Apply Grid to use an operator override.',
  );
  assert.equal(
    dxGridNote({ grid_source: 'Manual Route grid' }),
    'Grid source: Manual Route grid. Edit the grid and press Apply Grid to use an operator override.',
  );
});

test('recent list: newest first, one entry per place, at most 12, without saved names', () => {
  const place = (i) => ({ label: `P${i}`, grid: 'AA00', latitude: i, longitude: i });
  let recent = [];
  for (let i = 1; i <= 13; i += 1) recent = withRecentLocation(recent, place(i));
  assert.equal(recent.length, 12);
  assert.deepEqual([recent[0].label, recent[11].label], ['P13', 'P2']); // the 13th pushed out P1
  recent = withRecentLocation(recent, { ...place(5), label: 'P5 again', savedName: 'Five', latitude: 5.000001 });
  assert.equal(recent.length, 12);
  assert.deepEqual([recent[0].label, recent[0].savedName], ['P5 again', undefined]);
  assert.equal(recent.filter((r) => r.label.startsWith('P5')).length, 1);
});

test('saved list: a name or a spot already saved is replaced, never listed twice', () => {
  const home = { label: 'Home', grid: 'FN31', latitude: 41.5, longitude: -73 };
  const club = { label: 'Club', grid: 'FN42', latitude: 42.5, longitude: -71 };
  let saved = withSavedLocation([], home, 'Home QTH');
  saved = withSavedLocation(saved, club, 'Club');
  // Same name (other case), other coordinates: replaces that entry in place.
  saved = withSavedLocation(saved, { label: 'New home', grid: 'FN20', latitude: 40.5, longitude: -75 }, 'home qth');
  assert.deepEqual(saved.map((s) => [s.savedName, s.label]), [['home qth', 'New home'], ['Club', 'Club']]);
  // Same coordinates as the club under a new name; and one matching both entries collapses them.
  saved = withSavedLocation(saved, club, 'Radio club');
  assert.deepEqual(saved.map((s) => s.savedName), ['home qth', 'Radio club']);
  saved = withSavedLocation(saved, { ...club, label: 'Both' }, 'HOME QTH');
  assert.deepEqual(saved.map((s) => [s.savedName, s.label]), [['HOME QTH', 'Both']]);
});

test('library selector entries and what a selection names', () => {
  const saved = [{ savedName: 'Shack', label: 'FN31', grid: 'FN31' }, 'junk', { label: 'Club', grid: 'FN42' }];
  const recent = [{ label: 'Paris, Île-de-France, France', grid: 'JN18EU' }];
  assert.deepEqual(libraryChoices(saved, recent), {
    saved: [{ value: 'saved:0', text: 'Shack - FN31' }, { value: 'saved:2', text: 'Club - FN42' }],
    recent: [{ value: 'recent:0', text: 'Paris, Île-de-France, France - JN18EU' }],
  });
  assert.deepEqual(libraryChoices(null, undefined), { saved: [], recent: [] });
  assert.equal(libraryEntry('saved:2', saved, recent).entry.label, 'Club');
  assert.equal(libraryEntry('recent:0', saved, recent).group, 'recent');
  for (const value of ['saved:1', 'saved:9', 'recent:x', '', undefined]) assert.equal(libraryEntry(value, saved, recent), null);
});
