// The binary place database: records come back value for value, and a file that is truncated, damaged,
// of another version or inconsistent is refused as a whole rather than read as wrong places.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { encodePlaceDatabase } from '../data/placeBinary.mjs';
import {
  PLACE_HEADER_BYTES, PlaceFormatError, decodePlaceDatabase, placeChecksum, placeLayout,
} from '../src/places/placeFormat.js';
import { FIXTURE_RECORDS } from './fixtures/placesFixture.mjs';

const DATABASE = { source: 'GeoNames cities1000', license: 'CC BY 4.0', snapshot: '2023-03-05', records: FIXTURE_RECORDS };
const good = encodePlaceDatabase(DATABASE);
const header = new DataView(good.buffer);
const at = placeLayout(FIXTURE_RECORDS.length, header.getUint32(16, true), header.getUint32(20, true), header.getUint32(24, true));

/** A copy of the file changed by `change(bytes, view)`; with `reseal` the checksum is made to fit again. */
function altered(change, { reseal = false } = {}) {
  const bytes = good.slice();
  const view = new DataView(bytes.buffer);
  change(bytes, view);
  if (reseal) view.setUint32(28, placeChecksum(bytes, PLACE_HEADER_BYTES, bytes.length), true);
  return bytes;
}

test('records read back value for value: names with diacritics, ASCII names, shared tables', () => {
  const data = decodePlaceDatabase(good);
  assert.deepEqual(data, DATABASE);
  for (const [i, record] of data.records.entries()) {
    // Coordinates must be the very numbers the script form held, or place identities would differ.
    assert.ok(Object.is(record[6], FIXTURE_RECORDS[i][6]) && Object.is(record[7], FIXTURE_RECORDS[i][7]), record[0]);
  }
  // A Node Buffer from a pool (not on a 4-byte boundary) reads the same.
  const pooled = Buffer.concat([Buffer.from([1]), good]).subarray(1);
  assert.deepEqual(decodePlaceDatabase(pooled).records, DATABASE.records);
  assert.deepEqual(decodePlaceDatabase(encodePlaceDatabase({ ...DATABASE, records: [] })).records, []);
});

test('a truncated, damaged, foreign or inconsistent file is refused', () => {
  const cases = [
    ['empty', new Uint8Array(0), /truncated header/],
    ['header only', good.slice(0, PLACE_HEADER_BYTES), /bytes where the header promises/],
    ['cut in the columns', good.slice(0, at.tables - 4), /bytes where the header promises/],
    ['last word cut', good.slice(0, good.length - 4), /bytes where the header promises/],
    ['a byte added', Uint8Array.from([...good, 0]), /bytes where the header promises/],
    ['not a place file', altered((b) => b.set([0x50, 0x4b], 0)), /not a place database/],
    ['another version', altered((b, v) => v.setUint32(8, 2, true)), /format version 2, expected 1/],
    ['record count changed', altered((b, v) => v.setUint32(12, FIXTURE_RECORDS.length - 1, true)), /promises/],
    ['a latitude damaged', altered((b) => { b[at.latitude + 5] ^= 0x10; }), /checksum/],
    ['a table byte damaged', altered((b) => { b[at.tables + 20] ^= 0x01; }), /checksum/],
    ['a name damaged', altered((b) => { b[at.names + 3] ^= 0x20; }), /checksum/],
    ['an alias damaged', altered((b) => { b[at.aliases + 7] ^= 0x20; }), /checksum/],
    ['a country beyond the table', altered((b) => { b[at.country] = 250; }, { reseal: true }), /record 0 names a country/],
    ['a name length off by one', altered((b) => { b[at.nameLength] += 1; }, { reseal: true }), /lengths do not match/],
    ['tables not JSON', altered((b) => { b[at.tables] = 0x21; }, { reseal: true }), /tables unreadable/],
  ];
  for (const [label, bytes, message] of cases) {
    assert.throws(() => decodePlaceDatabase(bytes), (err) => err instanceof PlaceFormatError && message.test(err.message), label);
  }
});

test('the generator refuses values its columns cannot hold, rather than writing other places', () => {
  const base = FIXTURE_RECORDS[0];
  const cases = [
    ['six decimals', [...base.slice(0, 6), 30.123456, ...base.slice(7)], /more than 5 decimals/],
    ['negative population', [...base.slice(0, 8), -1, ...base.slice(9)], /population -1/],
    ['long name', ['x'.repeat(256), ...base.slice(1)], /name length 256/],
    ['accented alias', [...base.slice(0, 9), 'münchen', ...base.slice(10)], /not plain ASCII/],
  ];
  for (const [label, record, message] of cases) {
    assert.throws(() => encodePlaceDatabase({ ...DATABASE, records: [record] }), message, label);
  }
});

test('any flipped bit or cut of the file is refused as such, never thrown as another error or read as places', () => {
  // A fixed sequence, so a failure can be replayed.
  let seed = 12345;
  const next = () => (seed = (Math.imul(seed, 1103515245) + 12345) >>> 0);
  for (let k = 0; k < 400; k += 1) {
    const bytes = k % 2 ? good.slice() : good.slice(0, next() % good.length);
    if (k % 2) bytes[next() % bytes.length] ^= 1 << (next() % 8);
    assert.throws(() => decodePlaceDatabase(bytes), PlaceFormatError, `case ${k}`);
  }
});
