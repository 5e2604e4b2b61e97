// The shared promise of the place database: served, the bytes of places.bin (asked for by the page's
// head, or fetched here) are decoded once the page has loaded; from disk, places.js brings the same bytes
// as base64. The promise never rejects, and a missing, damaged or foreign file counts as no places.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { encodePlaceDatabase } from '../data/placeBinary.mjs';
import { FIXTURE_RECORDS } from './fixtures/placesFixture.mjs';

let fresh = 0;
/** A new copy of the module, so each case starts with no promise made. */
const placeData = () => import(`../src/places/placeData.js?case=${(fresh += 1)}`);

const GOOD = encodePlaceDatabase({ source: 'GeoNames cities1000', license: 'CC BY 4.0', snapshot: '2023-03-05', records: FIXTURE_RECORDS });
const DAMAGED = GOOD.slice();
DAMAGED[GOOD.length - 9] ^= 0x04;

/** A page in the given ready state and protocol that records the scripts added to it. */
function fakePage(readyState, protocol) {
  const added = [];
  const doc = {
    readyState,
    head: { append: (script) => added.push(script) },
    createElement: () => new EventTarget(),
  };
  const win = new EventTarget();
  win.location = { protocol };
  return { doc, win, added };
}

const tick = () => new Promise((resolve) => setTimeout(resolve, 5));

test('served: the bytes are decoded once the page has loaded; a missing or damaged file leaves no places', async (t) => {
  const warn = t.mock.method(console, 'warn', () => {});
  const cases = [
    // [label, how the bytes arrive, places]
    ['head request', (win) => { win.__LUMIVAR_PLACE_BYTES__ = Promise.resolve(GOOD.buffer); }, FIXTURE_RECORDS.length],
    ['own request', (win) => { win.fetch = async (url) => ({ ok: url === 'places.bin', arrayBuffer: async () => GOOD.buffer }); }, FIXTURE_RECORDS.length],
    ['404', (win) => { win.fetch = async () => ({ ok: false }); }, 0],
    ['network error', (win) => { win.__LUMIVAR_PLACE_BYTES__ = Promise.reject(new TypeError('Failed to fetch')); }, 0],
    ['damaged', (win) => { win.__LUMIVAR_PLACE_BYTES__ = Promise.resolve(DAMAGED.buffer); }, 0],
    ['truncated', (win) => { win.__LUMIVAR_PLACE_BYTES__ = Promise.resolve(GOOD.slice(0, 1000).buffer); }, 0],
  ];
  try {
    for (const [label, arrive, places] of cases) {
      delete globalThis.ORVEX_CITY_DATA;
      const { loadPlaceDatabase, placeDatabaseReady, placeDatabaseSettled, offlinePlaceCount, offlinePlacesText } = await placeData();
      const { doc, win, added } = fakePage('loading', 'http:');
      arrive(win);
      const ready = loadPlaceDatabase(doc, win);
      assert.equal(placeDatabaseReady(), ready, `${label}: one shared promise`);
      await tick();
      assert.equal(placeDatabaseSettled(), false, `${label}: nothing decoded before the page has loaded`);
      doc.readyState = 'complete';
      win.dispatchEvent(new Event('load'));
      await ready;
      assert.equal(added.length, 0, `${label}: no script when served`);
      assert.equal(placeDatabaseSettled(), true, label);
      assert.equal(offlinePlaceCount(), places, label);
      assert.equal(offlinePlacesText(places), places ? `${places} offline places ready` : 'Offline city data unavailable', label);
      if (places) assert.deepEqual(globalThis.ORVEX_CITY_DATA.records, FIXTURE_RECORDS, label);
    }
    assert.equal(warn.mock.callCount(), 4, 'every unavailable database is logged');
  } finally {
    delete globalThis.ORVEX_CITY_DATA;
  }
});

test('from disk: places.js is added after load and its base64 bytes are decoded; a failed script leaves no places', async (t) => {
  t.mock.method(console, 'warn', () => {});
  const base64 = Buffer.from(GOOD).toString('base64');
  const cases = [
    ['load', base64, FIXTURE_RECORDS.length],
    ['load', Buffer.from(DAMAGED).toString('base64'), 0],
    ['load', undefined, 0],
    ['error', undefined, 0],
  ];
  try {
    for (const [event, text, places] of cases) {
      delete globalThis.ORVEX_CITY_DATA;
      const { loadPlaceDatabase, offlinePlaceCount } = await placeData();
      const { doc, win, added } = fakePage('complete', 'file:');
      const ready = loadPlaceDatabase(doc, win);
      await tick();
      assert.deepEqual(added.map((s) => [s.src, s.async]), [['places.js', true]]);
      if (text !== undefined) win.ORVEX_PLACE_BYTES = text;
      added[0].dispatchEvent(new Event(event));
      await ready;
      assert.equal(offlinePlaceCount(), places, `${event} ${places}`);
      assert.equal(win.ORVEX_PLACE_BYTES, undefined, 'the base64 text is let go');
    }
  } finally {
    delete globalThis.ORVEX_CITY_DATA;
  }
});

test('without a page, or with the data already there, the promise is settled at once', async () => {
  for (const data of [undefined, { records: [] }]) {
    globalThis.ORVEX_CITY_DATA = data;
    const { loadPlaceDatabase, placeDatabaseSettled } = await placeData();
    const { doc, win, added } = fakePage('complete', 'http:');
    await loadPlaceDatabase(data ? doc : undefined, win);
    assert.equal(placeDatabaseSettled(), true);
    assert.equal(added.length, 0);
  }
  delete globalThis.ORVEX_CITY_DATA;
});
