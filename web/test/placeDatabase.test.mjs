// The offline place database generator over a small GeoNames fixture: which rows become records and
// what each of the 12 values holds.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { parseGeonamesTable, snapshotDate } from '../data/geonamesTable.mjs';
import { buildPlaceRecords } from '../data/placeRecords.mjs';
import { encodePlaceDatabase } from '../data/placeBinary.mjs';
import { decodePlaceDatabase } from '../src/places/placeFormat.js';
import { divisionTable } from '../data/divisionNames.mjs';
import { loadLookups } from '../data/buildPlaces.mjs';

const fixture = readFileSync(new URL('fixtures/cities500-sample.txt', import.meta.url), 'utf8');
const lookups = loadLookups();
const { rows, skipped } = parseGeonamesTable(fixture);
const records = buildPlaceRecords(rows, lookups);

/** The record of a place by name, country code and division code. */
function find(name, country, division) {
  const hits = records.filter((r) => r[0] === name && r[2] === country && r[5] === division);
  assert.equal(hits.length, 1, `${name}, ${division}, ${country}`);
  return hits[0];
}

test('malformed lines are counted and skipped; blank lines and CRLF endings are not errors', () => {
  assert.equal(skipped, 2); // one line a column short, one with a latitude that is not a number
  assert.equal(rows.length, 19);
  assert.equal(rows.find((r) => r.name === 'Silsbee').modificationDate, '2017-03-09');
  assert.equal(snapshotDate(rows), '2023-02-21'); // the newest edit in the fixture
});

test('the cities1000 rule: 1000 people or more, or a seat down to PPLA3', () => {
  const names = new Set(records.map((r) => r[0]));
  assert.ok(names.has('Avesnes-sur-Helpe'), 'a PPLA3 seat of 7 people stays');
  assert.ok(names.has('Zōr Kōṯ'), 'a PPLA2 seat with no population figure stays');
  assert.ok(!names.has('Rankin'), 'a village of 718 that is no seat is left out');
  assert.ok(!names.has('Zwingenberg'), 'a PPLA4 seat of 750 is below the seat rule');
  assert.equal(records.length, 17);
  assert.equal(find('Zōr Kōṯ', 'AF', '37')[8], 0);
});

test('a record holds the 12 documented values', () => {
  assert.deepEqual(find('Sant Julià de Lòria', 'AD', '06'), [
    'Sant Julià de Lòria',
    'Sant Julia de Loria',
    'AD',
    'Andorra',
    'Sant Julià de Loria',
    '06',
    42.46372,
    1.49129,
    8022,
    'sant julia de loria|san julia|sant zhulija de lorija|sheng hu li ya de luo li ya',
    'sant julia de loria|06',
    'andorra|ad|and',
  ]);
});

test('places of the same name stay apart, each with its own division and country aliases', () => {
  const US = 'united states|united states of america|usa|u s a|us|u s|america';
  const GB = 'united kingdom|uk|great britain|gb|gbr|britain|england|scotland|wales|northern ireland|' +
    'united kingdom of great britain and northern ireland';
  const cases = [
    // name, country, division code, division name, division aliases, country aliases
    ['Silsbee', 'US', 'TX', 'Texas', 'texas|tx', US],
    ['Kansas City', 'US', 'MO', 'Missouri', 'missouri|mo', US],
    ['Kansas City', 'US', 'KS', 'Kansas', 'kansas|ks', US],
    ['Paris', 'US', 'TX', 'Texas', 'texas|tx', US],
    ['Paris', 'FR', '11', 'Île-de-France', 'ile de france|11', 'france|fr|fra'],
    ['Richmond', 'CA', '02', 'British Columbia', 'british columbia|02|bc', 'canada|ca|can'],
    ['Richmond', 'CA', '10', 'Quebec', 'quebec|10|qc', 'canada|ca|can'],
    ['Richmond', 'GB', 'ENG', 'England', 'england|eng', GB],
    ['Cardiff', 'GB', 'WLS', 'Wales', 'wales|wls', GB],
    ['‘Abasān al Jadīdah', 'PS', '00', '', '00', 'palestine|state of palestine|ps|pse'],
  ];
  for (const [name, country, code, divisionName, divisionAliases, countryAliases] of cases) {
    const record = find(name, country, code);
    assert.equal(record[4], divisionName, `${name}, ${code}`);
    assert.equal(record[10], divisionAliases, `${name}, ${code}`);
    assert.equal(record[11], countryAliases, `${name}, ${code}`);
  }
});

test('place aliases: normalized name first, then ASCII name and alternate names, no scripts or numbers', () => {
  assert.equal(find('Silsbee', 'US', 'TX')[9], 'silsbee|silsbee city'); // the alternate name "28" is dropped
  assert.equal(find('São Paulo', 'BR', '27')[9].split('|')[0], 'sao paulo');
  const lodz = find('Łódź', 'PL', '74')[9].split('|');
  assert.equal(lodz[0], 'odz'); // Ł has no decomposition; the ASCII name carries the usual spelling
  assert.ok(lodz.includes('lodz'));
  for (const record of records) {
    assert.match(record[9], /^[a-z0-9]+( [a-z0-9]+)*(\|[a-z0-9]+( [a-z0-9]+)*)*$/, record[0]);
    assert.equal(new Set(record[9].split('|')).size, record[9].split('|').length, `${record[0]} repeats an alias`);
  }
});

test('records are ordered by country code whatever the order of the table', () => {
  const countries = records.map((r) => r[2]);
  assert.deepEqual(countries, [...countries].sort());
  const shuffled = [...rows].reverse();
  const file = (list) => encodePlaceDatabase({ source: 'GeoNames cities1000', license: 'CC BY 4.0', snapshot: '2023-03-05', records: list });
  assert.deepEqual(file(buildPlaceRecords(shuffled, lookups)), file(records));
});

test('the file reads back with source, licence, snapshot and the records', () => {
  const data = decodePlaceDatabase(encodePlaceDatabase({ source: 'GeoNames cities1000', license: 'CC BY 4.0', snapshot: '2023-03-05', records }));
  assert.equal(data.source, 'GeoNames cities1000');
  assert.equal(data.license, 'CC BY 4.0');
  assert.equal(data.snapshot, '2023-03-05');
  assert.deepEqual(data.records, records);
});

test('a renumbered province fails the build instead of getting the wrong abbreviation', () => {
  assert.throws(() => divisionTable([{ code: 'CA.02', name: 'Alberta' }]), /CA\.02 is now "Alberta"/);
});
