// The shared promise of the place database: it follows the page head's loader whether the script
// finished before the application asked or after, never rejects, and counts a failed file as no places.
import { test } from 'node:test';
import assert from 'node:assert/strict';

let fresh = 0;
/** A new copy of the module, so each case starts with no promise made. */
const placeData = () => import(`../src/places/placeData.js?case=${(fresh += 1)}`);

function loader(state) {
  return { state, script: new EventTarget() };
}

test('follows the head loader, settled before or after the application asks', async (t) => {
  const warn = t.mock.method(console, 'warn', () => {});
  const cases = [
    // [state when asked, event that comes later (none when settled), data the script leaves, places]
    ['loaded', null, { records: [['x'], ['y']] }, 2],
    ['failed', null, undefined, 0],
    ['loading', 'load', { records: [['x']] }, 1],
    ['loading', 'error', undefined, 0],
    ['loading', 'load', { records: 'damaged' }, 0],
  ];
  try {
    for (const [state, event, data, places] of cases) {
      const label = `${state} ${event}`;
      const { loadPlaceDatabase, placeDatabaseReady, placeDatabaseSettled, offlinePlaceCount, offlinePlacesText } = await placeData();
      const load = loader(state);
      globalThis.__ORVEX_CITY_LOAD__ = load;
      delete globalThis.ORVEX_CITY_DATA;
      if (!event) globalThis.ORVEX_CITY_DATA = data;
      const ready = loadPlaceDatabase({});
      assert.equal(placeDatabaseReady(), ready, `${label}: one shared promise`);
      if (event) {
        assert.equal(placeDatabaseSettled(), false, label);
        globalThis.ORVEX_CITY_DATA = data;
        load.state = event === 'load' ? 'loaded' : 'failed';
        load.script.dispatchEvent(new Event(event));
      }
      await ready;
      assert.equal(placeDatabaseSettled(), true, label);
      assert.equal(offlinePlaceCount(), places, label);
      assert.equal(offlinePlacesText(places), places ? `${places} offline places ready` : 'Offline city data unavailable', label);
    }
    assert.equal(warn.mock.callCount(), 3, 'a missing or empty database is logged');
  } finally {
    delete globalThis.__ORVEX_CITY_LOAD__;
    delete globalThis.ORVEX_CITY_DATA;
  }
});

test('without a page the promise is settled at once', async () => {
  const { placeDatabaseReady, placeDatabaseSettled } = await placeData();
  await placeDatabaseReady();
  assert.equal(placeDatabaseSettled(), true);
});
