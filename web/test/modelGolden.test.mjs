// The complete output of whole analyses (every field of every result and outlook row) against a golden
// file, so that work on the model's speed cannot move a result by one digit or one character.
// UPDATE_GOLDEN=1 rewrites the file; a change to it must come with a reason in the commit.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync, readFileSync, writeFileSync } from 'node:fs';
import { computeAnalysis } from '../src/model/index.js';
import { MODEL_SCENARIOS } from './fixtures/model/scenarios.mjs';

const GOLDEN = new URL('./fixtures/model/analyses.golden.jsonl', import.meta.url);

/**
 * One line per result: scenario number, where the row sits, and the value of every field. The field
 * names stand once on a line of their own (["fields", names]) before the first row and again whenever
 * they change. Long texts repeat across rows, so each is written once on its own line (["text", n,
 * value]) and rows name it as {"text": n}; the file stays small and a changed text still shows as a
 * changed line.
 */
function lines() {
  const out = [];
  const texts = new Map();
  const field = (value) => {
    if (typeof value !== 'string' || value.length < 40) return value;
    if (!texts.has(value)) {
      texts.set(value, texts.size);
      out.push(JSON.stringify(['text', texts.size - 1, value]));
    }
    return { text: texts.get(value) };
  };
  let names = '';
  const row = (r) => {
    const keys = JSON.stringify(['fields', Object.keys(r)]);
    if (keys !== names) out.push((names = keys));
    return Object.values(r).map(field);
  };
  MODEL_SCENARIOS.forEach(([, instant, mode, solar, selection, inputs], s) => {
    const { results, seasonal } = computeAnalysis(instant, mode, solar, selection, inputs);
    results.forEach((r, k) => out.push(JSON.stringify([s, 'results', k, ...row(r)])));
    for (const [season, rows] of Object.entries(seasonal)) rows.forEach((r, k) => out.push(JSON.stringify([s, season, k, ...row(r)])));
  });
  return `${out.join('\n')}\n`;
}

test('whole analyses match the golden file field by field', () => {
  const actual = lines();
  if (process.env.UPDATE_GOLDEN === '1') writeFileSync(GOLDEN, actual);
  assert.ok(existsSync(GOLDEN), 'golden file missing (run with UPDATE_GOLDEN=1 to create it)');
  const expected = readFileSync(GOLDEN, 'utf8').split('\n');
  const got = actual.split('\n');
  const first = got.findIndex((line, k) => line !== expected[k]);
  assert.equal(first, got.length === expected.length ? -1 : first, 'differing line count');
  assert.equal(got[first], expected[first], `first difference at line ${first + 1}`);
});

test('outlook rows work their texts out when read, and copy and assign like plain records', () => {
  const [, instant, mode, solar, selection, inputs] = MODEL_SCENARIOS[0];
  const row = computeAnalysis(instant, mode, solar, selection, inputs).seasonal.Summer[0];
  const copy = structuredClone(row);
  assert.deepEqual(Object.keys(copy), Object.keys(row));
  assert.match(copy.best_window, /^\d{4}-07-15 \d\d:00–\d\d:00 UTC; /);
  assert.equal(JSON.parse(JSON.stringify(row)).assumptions, row.assumptions);
  row.best_window = 'replaced';
  assert.equal(row.best_window, 'replaced');
});
