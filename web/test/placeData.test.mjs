// The shared promise of the place database: cities.js is added only once the page has loaded, the
// promise follows the script to its end whether it loads, fails or leaves damaged data, never rejects,
// and counts a failed file as no places.
import { test } from 'node:test';
import assert from 'node:assert/strict';

let fresh = 0;
/** A new copy of the module, so each case starts with no promise made. */
const placeData = () => import(`../src/places/placeData.js?case=${(fresh += 1)}`);

/** A document in the given ready state that records the scripts added to it, and its window. */
function fakePage(readyState) {
  const added = [];
  const doc = {
    readyState,
    head: { append: (script) => added.push(script) },
    createElement: () => new EventTarget(),
  };
  return { doc, win: new EventTarget(), added };
}

test('cities.js is added once the page has loaded; the promise follows it to its end', async (t) => {
  const warn = t.mock.method(console, 'warn', () => {});
  const cases = [
    // [page ready state, event of the script, data the script leaves, places]
    ['loading', 'load', { records: [['x'], ['y']] }, 2],
    ['complete', 'load', { records: [['x']] }, 1],
    ['loading', 'error', undefined, 0],
    ['complete', 'load', { records: 'damaged' }, 0],
  ];
  try {
    for (const [readyState, event, data, places] of cases) {
      const label = `${readyState} ${event}`;
      delete globalThis.ORVEX_CITY_DATA;
      const { loadPlaceDatabase, placeDatabaseReady, placeDatabaseSettled, offlinePlaceCount, offlinePlacesText } = await placeData();
      const { doc, win, added } = fakePage(readyState);
      const ready = loadPlaceDatabase(doc, win);
      assert.equal(placeDatabaseReady(), ready, `${label}: one shared promise`);
      if (readyState === 'loading') {
        assert.equal(added.length, 0, `${label}: nothing added before the page has loaded`);
        win.dispatchEvent(new Event('load'));
      }
      assert.equal(added.length, 1, label);
      assert.deepEqual([added[0].src, added[0].async], ['cities.js', true], label);
      assert.equal(placeDatabaseSettled(), false, label);
      globalThis.ORVEX_CITY_DATA = data;
      added[0].dispatchEvent(new Event(event));
      await ready;
      assert.equal(placeDatabaseSettled(), true, label);
      assert.equal(offlinePlaceCount(), places, label);
      assert.equal(offlinePlacesText(places), places ? `${places} offline places ready` : 'Offline city data unavailable', label);
    }
    assert.equal(warn.mock.callCount(), 2, 'a missing or empty database is logged');
  } finally {
    delete globalThis.ORVEX_CITY_DATA;
  }
});

test('without a page, or with the data already there, the promise is settled at once', async () => {
  for (const data of [undefined, { records: [] }]) {
    globalThis.ORVEX_CITY_DATA = data;
    const { loadPlaceDatabase, placeDatabaseSettled } = await placeData();
    const { doc, win, added } = fakePage('complete');
    await loadPlaceDatabase(data ? doc : undefined, win);
    assert.equal(placeDatabaseSettled(), true);
    assert.equal(added.length, 0);
  }
  delete globalThis.ORVEX_CITY_DATA;
});
