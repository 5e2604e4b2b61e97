// A handful of searches against the real generated place database, as an operator types them.
import { before, test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { decodePlaceDatabase } from '../src/places/placeFormat.js';
import { createPlaceSearch } from '../src/places/placeSearch.js';
import { searchOfflineCitiesFullScan } from '../src/places/searchReference.js';
import { pickWithoutAsking } from '../src/places/placeChoice.js';

const file = new URL('../data/out/places.bin', import.meta.url);
let records;
let search;

before(() => {
  records = decodePlaceDatabase(readFileSync(file)).records;
  search = createPlaceSearch(records);
  search.buildFor();
});

function top(text) {
  const [first] = search.search(text);
  return first && [first.record[0], first.record[4], first.record[2], Number(first.score.toFixed(2))];
}

test('qualified names find their place without commas', () => {
  assert.deepEqual(top('Silsbee TX'), ['Silsbee', 'Texas', 'US', 164.18]);
  assert.deepEqual(top('Kansas City Missouri').slice(0, 3), ['Kansas City', 'Missouri', 'US']);
  assert.deepEqual(top('Richmond British Columbia Canada').slice(0, 3), ['Richmond', 'British Columbia', 'CA']);
  assert.deepEqual(top('Cardiff Wales').slice(0, 3), ['Cardiff', 'Wales', 'GB']);
  assert.deepEqual(top('münchen').slice(0, 3), ['Munich', 'Bavaria', 'DE']);
});

test('an ambiguous name asks; a detailed one with a clear lead does not', () => {
  const paris = search.search('Paris');
  assert.ok(paris.length > 10);
  assert.equal(paris[0].record[2], 'FR');
  assert.equal(pickWithoutAsking('Paris', paris), null);
  const texas = search.search('Paris, Texas');
  assert.equal(pickWithoutAsking('Paris, Texas', texas)?.record[4], 'Texas');
  const springfield = search.search('Springfield');
  assert.equal(pickWithoutAsking('Springfield', springfield), null);
});

test('the indexed search agrees with the full scan on the real data', () => {
  for (const text of ['Paris', 'sa', 'san', 'New York', 'Sao Paulo Brazil', 'london england', 'Moscow, Russia', 'Kyiv', 'st john']) {
    assert.deepEqual(search.search(text), searchOfflineCitiesFullScan(records, text), text);
  }
});
