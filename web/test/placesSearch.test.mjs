// Offline place search: alias matching, the readings of a query, scoring and order, and the indexed
// search agreeing with the plain full scan.
import { describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { pipeMatchScore } from '../src/places/pipeMatchScore.js';
import { queryVariants } from '../src/places/queryVariants.js';
import { createPlaceSearch, schedulePlaceIndexBuild, searchOfflineCities } from '../src/places/placeSearch.js';
import { searchOfflineCitiesFullScan } from '../src/places/searchReference.js';
import { buildIndexChunks } from '../src/places/placeIndexWorker.js';
import { encodePlaceDatabase } from '../data/placeBinary.mjs';
import { FIXTURE_RECORDS, fixtureDatabase } from './fixtures/placesFixture.mjs';
import { waitFor } from '../../host/tests/helpers/wait.mjs';

/** [name, division code, country code, score to 2 decimals] of each candidate. */
function summary(candidates) {
  return candidates.map(({ record, score }) => [record[0], record[5], record[2], Number(score.toFixed(2))]);
}

function fullIndex(records = FIXTURE_RECORDS) {
  const search = createPlaceSearch(records);
  search.buildFor();
  return search;
}

test('pipeMatchScore grades the best alias: equal, starts with, contains, else 0', () => {
  const field = 'kansas city|kck|north kansas city';
  const cases = [
    ['kansas city', 100],
    ['kck', 100],
    ['kansas', 72],
    ['north', 72],
    ['city', 45],
    ['s cit', 45],
    ['city|kck', 0], // the query may only match inside one alias
    ['city kck', 0],
    ['y|k', 0],
    ['topeka', 0],
    ['', 0],
  ];
  for (const [query, expected] of cases) assert.equal(pipeMatchScore(field, query), expected, query);
  assert.equal(pipeMatchScore('', 'kck'), 0);
  assert.equal(pipeMatchScore(undefined, 'kck'), 0);
  // A later exact alias wins over an earlier partial one.
  assert.equal(pipeMatchScore('parisville|paris', 'paris'), 100);
});

test('queryVariants reads commas, and without them tries every split and the last word as country', () => {
  const cases = [
    ['Silsbee TX', [['silsbee tx', '', ''], ['silsbee', 'tx', '']]],
    ['Paris, Texas', [['paris', 'texas', '']]],
    ['Richmond, BC, Canada, North America', [['richmond', 'bc', 'canada north america']]],
    [
      'Kansas City Missouri',
      [
        ['kansas city missouri', '', ''],
        ['kansas', 'city missouri', ''],
        ['kansas city', 'missouri', ''],
        ['kansas', 'city', 'missouri'],
      ],
    ],
    [
      'Richmond British Columbia Canada',
      [
        ['richmond british columbia canada', '', ''],
        ['richmond', 'british columbia canada', ''],
        ['richmond british', 'columbia canada', ''],
        ['richmond british columbia', 'canada', ''],
        ['richmond', 'british columbia', 'canada'],
        ['richmond british', 'columbia', 'canada'],
      ],
    ],
    // A lone trailing comma marks no boundary; empty parts are dropped.
    ['Silsbee TX,', [['silsbee tx', '', ''], ['silsbee', 'tx', '']]],
    ['Paris, , Texas', [['paris', 'texas', '']]],
    // Places shorter than two characters are not searched.
    ['X Y', [['x y', '', '']]],
    ['A, Texas', []],
    ['  ', []],
    ['São-Paulo!', [['sao paulo', '', ''], ['sao', 'paulo', '']]],
  ];
  for (const [text, expected] of cases) assert.deepEqual(queryVariants(text), expected, text);
});

describe('searchOfflineCities over the fixture', () => {
  const search = fullIndex();

  test('qualifiers by division and country, with or without commas', () => {
    const cases = [
      // 100 + 0.55 × 100 + 2.4 × log10(6688)
      ['Silsbee TX', [['Silsbee', 'TX', 'US', 164.18]]],
      ['Kansas City Missouri', [['Kansas City', 'MO', 'US', 168.62], ['North Kansas City', 'MO', 'US', 108.73]]],
      ['Kansas City, KS', [['Kansas City', 'KS', 'US', 167.43]]],
      ['Richmond British Columbia Canada', [['Richmond', '02', 'CA', 212.71]]],
      ['Richmond, BC', [['Richmond', '02', 'CA', 167.71]]],
      // Country short forms: Wales and England are listed with the United Kingdom.
      ['Cardiff Wales', [['Cardiff', 'WLS', 'GB', 168.56]]],
      ['London, England', [['London', 'ENG', 'GB', 171.69]]],
      ['London, Ontario, Canada', [['London', '08', 'CA', 213.3]]],
      ['Richmond, Texas, USA', [['Richmond', 'TX', 'US', 209.8]]],
      // Division and country weigh 0.45 and 0.55: a partial division (miss → missouri, 72) with an exact
      // country scores 100 + 0.45 × 72 + 0.55 × 100 + 13.62; the other way round, 100 + 45 + 0.55 × 72.
      ['Kansas City, Miss, USA', [['Kansas City', 'MO', 'US', 201.02], ['North Kansas City', 'MO', 'US', 141.13]]],
      ['Kansas City, Missouri, Am', [['Kansas City', 'MO', 'US', 198.22], ['North Kansas City', 'MO', 'US', 138.33]]],
      ['Paris, Texas', [['Paris', 'TX', 'US', 165.55]]],
    ];
    for (const [text, expected] of cases) assert.deepEqual(summary(search.search(text)), expected, text);
  });

  test('ranks by score, then population; a qualifier that matches nothing rejects', () => {
    assert.deepEqual(summary(search.search('Paris')), [
      ['Paris', '11', 'FR', 115.19],
      ['Parys', '03', 'ZA', 111.65], // "paris" is one of its aliases
      ['Paris', 'TX', 'US', 110.55],
      ['Paris', '08', 'CA', 109.82],
    ]);
    assert.deepEqual(search.search('Paris, Nowhere'), []);
    // A prefix match (72) and a contained match (45) rank below an exact one.
    assert.deepEqual(summary(search.search('Munchen')), [
      ['Munich', '02', 'DE', 114.64],
      ['Münchenstein', 'BL', 'CH', 81.76],
    ]);
  });

  test('diacritics and punctuation are folded on both sides', () => {
    for (const text of ['São Paulo', 'Sao Paulo', 'SAO-PAULO']) {
      assert.equal(search.search(text)[0].record[0], 'São Paulo', text);
    }
    assert.equal(search.search('Sant Julià de Lòria')[0].record[2], 'AD');
    assert.equal(search.search('zurich switzerland')[0].record[0], 'Zürich');
  });

  test('two rows at one spot of one division count once, with the better match', () => {
    // Seekirchen and Seewalchen share country, division and coordinates.
    assert.deepEqual(summary(search.search('see')), [['Seekirchen am Wallersee', '05', 'AT', 80.53]]);
    assert.deepEqual(summary(search.search('seewalchen')), [['Seewalchen', '05', 'AT', 107.25]]);
  });

  test('limit, empty text and an empty database', () => {
    assert.equal(search.search('a').length, 0);
    assert.equal(search.search('ri', 2).length, 2);
    assert.deepEqual(search.search('Richmond', 0), []);
    assert.deepEqual(search.search(''), []);
    assert.deepEqual(createPlaceSearch([]).search('Paris'), []);
    assert.deepEqual(searchOfflineCitiesFullScan([], 'Paris'), []);
  });
});

test('equal scores and populations fall back to locale order of the name, then database order', () => {
  const row = (name, lat) => [name, name, 'XX', 'Testland', 'North', '01', lat, 0, 1000, 'abc', 'north|01', 'testland|xx'];
  const records = [row('Zeta', 1), row('Éclair', 2), row('Alpha', 3), row('Eclipse', 4), row('Alpha', 5)];
  const names = (list) => list.map((c) => `${c.record[0]}@${c.record[6]}`);
  const expected = ['Alpha@3', 'Alpha@5', 'Éclair@2', 'Eclipse@4', 'Zeta@1'];
  assert.deepEqual(names(searchOfflineCitiesFullScan(records, 'ab')), expected);
  assert.deepEqual(names(fullIndex(records).search('ab')), expected);
});

test('the indexed search returns what the full scan returns, at every stage of building', () => {
  const queries = [
    'Paris', 'paris texas', 'ri', 'Richmond', 'richmond va', 'Richmond, California, United States', 'kansas',
    'Kansas City Missouri', 'see', 'sao', 'munch', 'lon', 'London Canada', 'on', 'xx', 'Springfield MA',
    'spring field', 'Cardiff, Wales, UK', 'tokyo japan', 'a b c', 'Beaumont TX USA', 'aus',
  ];
  // Short aliases, so that two- and three-character queries meet every tier (equal, starts, contains).
  const short = (name, aliases, lat) => [name, name, 'XX', 'Testland', 'North', '01', lat, 0, 500, aliases, 'north|01', 'testland|xx'];
  const records = [...FIXTURE_RECORDS, short('Ab', 'ab|abc', 1), short('Abc', 'abc|xab|zzab', 2), short('Cab', 'cab|ab c', 3)];
  queries.push('ab', 'abc', 'b c', 'lon', 'kck');
  // Chunks of 7 records: 5 chunks. buildFor(0) does one slice of work, so every stage is searched:
  // nothing built, record details prepared, n-grams counted, chunks finished one by one.
  const search = createPlaceSearch(records, { chunkRecords: 7 });
  let stages = 0;
  for (;;) {
    stages += 1;
    for (const q of queries) {
      assert.deepEqual(search.search(q), searchOfflineCitiesFullScan(records, q), `${q} (stage ${stages})`);
    }
    if (search.progress().built === 5) break;
    search.buildFor(0);
  }
  assert.ok(stages > 10, `${stages} stages`);
  assert.equal(search.progress().built, 5);
});

test('chunks built by the index worker from the file, taken one by one, answer as the full scan does', () => {
  const bytes = encodePlaceDatabase({ source: 's', license: 'l', snapshot: '2023-03-05', records: FIXTURE_RECORDS });
  const posted = [];
  buildIndexChunks({ bytes, chunkRecords: 7 }, (message) => posted.push(message));
  assert.deepEqual(posted.at(-1), { done: true, records: FIXTURE_RECORDS.length });
  const search = createPlaceSearch(FIXTURE_RECORDS, { chunkRecords: 7 });
  for (const { c, chunk } of posted.slice(0, -1)) {
    assert.equal(search.adoptChunk(c, chunk), true, `chunk ${c}`);
    for (const q of ['Paris', 'richmond va', 'lon', 'sao', 'Kansas City Missouri']) {
      assert.deepEqual(search.search(q), searchOfflineCitiesFullScan(FIXTURE_RECORDS, q), `${q} with ${c + 1} chunks`);
    }
  }
  assert.deepEqual(search.progress().built, search.progress().chunks);
  // A chunk twice, or one cut for another chunk size, is refused; a damaged file is reported, not indexed.
  assert.equal(search.adoptChunk(0, posted[0].chunk), false);
  assert.equal(createPlaceSearch(FIXTURE_RECORDS, { chunkRecords: 8 }).adoptChunk(0, posted[0].chunk), false);
  const failed = [];
  buildIndexChunks({ bytes: bytes.slice(0, 100), chunkRecords: 7 }, (message) => failed.push(message));
  assert.match(failed[0].failed, /places\.bin/);
});

test('damaged records never match and never throw', () => {
  const records = [null, 'Paris', [], ['Paris'], ['Paris', 'Paris', 'FR', 'France', '', '', 'x', 'y', 'many', 7, null, {}], ...FIXTURE_RECORDS];
  const search = fullIndex(records);
  assert.deepEqual(search.search('Paris'), searchOfflineCitiesFullScan(records, 'Paris'));
  assert.equal(search.search('Paris').length, 4);
});

test('the page search reads ORVEX_CITY_DATA, indexes it in the background, and finds nothing without records', async () => {
  const saved = globalThis.ORVEX_CITY_DATA;
  try {
    globalThis.ORVEX_CITY_DATA = fixtureDatabase();
    const before = searchOfflineCities('Silsbee TX');
    assert.equal(before[0].record[0], 'Silsbee');
    schedulePlaceIndexBuild();
    await waitFor(() => performance.getEntriesByName('lumivar-place-index').length > 0, 30000, 'the background index build', 5);
    assert.equal(performance.getEntriesByName('lumivar-place-index')[0].detail.built, 1);
    assert.deepEqual(searchOfflineCities('Silsbee TX'), before);
    globalThis.ORVEX_CITY_DATA = fixtureDatabase([]);
    assert.deepEqual(searchOfflineCities('Silsbee TX'), []);
    globalThis.ORVEX_CITY_DATA = undefined;
    assert.deepEqual(searchOfflineCities('Silsbee TX'), []);
  } finally {
    globalThis.ORVEX_CITY_DATA = saved;
  }
});

test('place identities: one group per spot, division and country, however the coordinates collide', async () => {
  const { createIdentityTable } = await import('../src/places/identityTable.js');
  const row = (country, division, lat, lon) => ['P', 'P', country, 'C', 'D', division, lat, lon, 1, 'p', 'd', 'c'];
  const records = [
    row('US', 'TX', 30, -94), // 0
    row('US', 'TX', 30, -94), // 1: the same place again
    row('US', 'LA', 30, -94), // 2: same spot, other division
    row('US', 'TX', 0, 360.5), // 3: coordinates that make the same number as (1, 0) below
    row('US', 'TX', 1, 0), // 4
    row('US', 'LA', 30, -94), // 5: second of the other division
    row('US', 'TX', -0, 0), // 6
    row('US', 'TX', 0, -0), // 7: −0 and +0 are one spot
    row('US', 'TX', 'north', 'west'), // 8: coordinates that are not numbers: keyed by the identity text
    row('US', 'TX', 'north', 'west'), // 9
    null, // 10
    null, // 11
  ];
  const table = createIdentityTable(records);
  const groups = records.map((_, i) => table.find(i));
  assert.deepEqual(groups, [0, 0, 2, 3, 4, 2, 6, 6, 8, 8, 10, 10]);
  // Asked again, in another order, the answers stay.
  assert.deepEqual([...records.keys()].reverse().map((i) => table.find(i)), [...groups].reverse());
});
