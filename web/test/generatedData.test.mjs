// Checks of the real generated data files as the build ships them in build/static/.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import vm from 'node:vm';
import { normalizePlace } from '../src/places/normalizePlace.js';
import { decodePlaceDatabase } from '../src/places/placeFormat.js';
import { createPlaceSearch } from '../src/places/placeSearch.js';
import { searchOfflineCitiesFullScan } from '../src/places/searchReference.js';
import { generatePlaces } from '../data/buildPlaces.mjs';
import { assertMapShapes } from './helpers/mapShapes.mjs';

const dir = new URL('../../build/static/', import.meta.url);

/** Runs a built data script the way the page does and returns its window globals. */
function load(name) {
  const sandbox = { window: {} };
  vm.runInNewContext(readFileSync(new URL(name, dir), 'utf8'), sandbox, { filename: name });
  return sandbox.window;
}

const cities = decodePlaceDatabase(readFileSync(new URL('places.bin', dir)));

test('places.bin is the generated database, not the empty placeholder', () => {
  assert.equal(cities.source, 'GeoNames cities1000');
  assert.equal(cities.license, 'CC BY 4.0');
  assert.match(cities.snapshot, /^\d{4}-\d{2}-\d{2}$/);
  assert.ok(cities.records.length > 130000 && cities.records.length < 150000, `${cities.records.length} records`);
});

test('every record has the 12 values, ordered by country, with aliases in normalized form', () => {
  let previous = '';
  for (const r of cities.records) {
    assert.equal(r.length, 12);
    assert.ok(r[2] >= previous, `${r[0]} (${r[2]}) is out of country order`);
    previous = r[2];
    assert.ok(typeof r[0] === 'string' && r[0] && /^[A-Z]{2}$/.test(r[2]) && r[3], JSON.stringify(r));
    assert.ok(Number.isFinite(r[6]) && Math.abs(r[6]) <= 90, r[0]);
    assert.ok(Number.isFinite(r[7]) && Math.abs(r[7]) <= 180, r[0]);
    assert.ok(Number.isInteger(r[8]) && r[8] >= 0);
    assert.ok(r[9] !== '' && r[11] !== '', `${r[0]} could never be found`);
    if (normalizePlace(r[0])) assert.equal(r[9].split('|')[0], normalizePlace(r[0]), r[0]);
    for (const field of [r[9], r[10], r[11]]) {
      if (field === '') continue;
      for (const alias of field.split('|')) assert.ok(alias && normalizePlace(alias) === alias, `${r[0]}: "${alias}"`);
    }
  }
});

test('known places carry their division and country aliases', () => {
  const byName = (name, country, division) =>
    cities.records.filter((r) => r[0] === name && r[2] === country && r[4] === division);
  const cases = [
    ['Silsbee', 'US', 'Texas', 'texas|tx', 'usa'],
    ['Kansas City', 'US', 'Missouri', 'missouri|mo', 'united states'],
    ['Kansas City', 'US', 'Kansas', 'kansas|ks', 'us'],
    ['Richmond', 'CA', 'British Columbia', 'british columbia|02|bc', 'canada'],
    ['Cardiff', 'GB', 'Wales', 'wales|wls', 'wales'],
    ['Sant Julià de Lòria', 'AD', 'Sant Julià de Loria', 'sant julia de loria|06', 'and'],
  ];
  for (const [name, country, division, divisionAliases, countryAlias] of cases) {
    const hits = byName(name, country, division);
    assert.equal(hits.length, 1, `${name}, ${division}`);
    assert.equal(hits[0][10], divisionAliases, name);
    assert.ok(hits[0][11].split('|').includes(countryAlias), `${name}: ${hits[0][11]}`);
  }
  const us = byName('Silsbee', 'US', 'Texas')[0][11].split('|');
  const uk = byName('Cardiff', 'GB', 'Wales')[0][11].split('|');
  assert.equal(us.length, 7);
  assert.equal(uk.length, 11);
  assert.ok(['england', 'scotland', 'wales', 'uk', 'gbr'].every((a) => uk.includes(a)));
});

test('the file holds every place of the GeoNames extract exactly as the generator made it, so every search answers alike', async () => {
  // The records as the earlier script form held them: JSON text of each generated record.
  const { records } = await generatePlaces();
  const asScript = JSON.parse(JSON.stringify(records));
  assert.equal(cities.records.length, asScript.length);
  for (let i = 0; i < asScript.length; i += 1) {
    // Compared value by value (numbers by identity), one record at a time so a failure names it.
    if (!cities.records[i].every((v, k) => Object.is(v, asScript[i][k]))) assert.deepEqual(cities.records[i], asScript[i], `record ${i}`);
  }
  const search = createPlaceSearch(cities.records);
  search.buildFor();
  for (const text of ['Paris', 'sa', 'Silsbee TX', 'Sao Paulo Brazil', 'münchen', 'st john', 'Kyiv', 'london england']) {
    assert.deepEqual(search.search(text), searchOfflineCitiesFullScan(asScript, text), text);
  }
});

test('worldmap.js holds land and coastlines cut at ±180 and rounded to 0.01°', () => {
  const map = load('worldmap.js');
  const land = map.ORVEX_WORLD_LAND;
  const coast = map.ORVEX_WORLD_COASTLINES;
  assert.ok(land.length > 100 && coast.length > 100, `${land.length} polygons, ${coast.length} lines`);
  assertMapShapes(land, { closed: true });
  assertMapShapes(coast, { closed: false });
  // Chukotka, Fiji and Antarctica reach the antimeridian from both sides.
  for (const shapes of [land, coast]) {
    assert.ok(shapes.some((s) => s.some(([lon]) => lon === 180)));
    assert.ok(shapes.some((s) => s.some(([lon]) => lon === -180)));
  }
});
