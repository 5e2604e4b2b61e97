// The five built files exist and the bundle is a script a browser can parse.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';

const dir = new URL('../../build/static/', import.meta.url);

test('the build leaves five browser files, the scripts parseable', () => {
  assert.ok(readFileSync(new URL('places.bin', dir)).length > 0, 'places.bin');
  for (const name of ['index.html', 'styles.css', 'app.js', 'worldmap.js']) {
    const text = readFileSync(new URL(name, dir), 'utf8');
    assert.ok(text.length > 0, name);
    if (name.endsWith('.js')) assert.doesNotThrow(() => new Function(text), name);
  }
});
