// The locator fixture the host's unit test replays must still be what the browser copy computes.
// When the browser copy changes on purpose, rewrite it with `node tools/grid-fixture.mjs`.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { buildGridFixture, FIXTURE_PATH } from '../../tools/grid-fixture.mjs';

test('host/services/testdata/grid_crosscheck.tsv matches the browser copy', () => {
  const stored = readFileSync(FIXTURE_PATH, 'utf8').split('\n');
  const fresh = buildGridFixture().split('\n');
  assert.equal(stored.length, fresh.length, 'line count');
  for (let i = 0; i < fresh.length; i++) assert.equal(stored[i], fresh[i], `line ${i + 1}`);
});
