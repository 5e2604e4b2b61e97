// The complete output of whole analyses (every field of every result and outlook row) against a golden
// file of the model without the ionosphere, so that work on the model's speed cannot move a result by
// one digit or one character. With the path's MUF gate on, every row of a band the ionosphere carries
// (below the path's 90 % MUF at that hour) must still match; the rows the gate changed are listed.
// UPDATE_GOLDEN=1 rewrites the file; a change to it must come with a reason in the commit.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync, readFileSync, writeFileSync } from 'node:fs';
import { BAND_FREQUENCIES } from '../src/core/bands.js';
import { greatCircle } from '../src/geo/greatCircle.js';
import { computeAnalysis } from '../src/model/index.js';
import { mufGate, pathMufModel } from '../src/model/pathMuf.js';
import { solarIndices } from '../src/model/modelInputs.js';
import { MODEL_SCENARIOS } from './fixtures/model/scenarios.mjs';

const GOLDEN = new URL('./fixtures/model/analyses.golden.jsonl', import.meta.url);
// Fields the golden file predates: they describe the ionosphere, which it leaves out.
const IONOSPHERE_FIELDS = new Set(['muf_mhz', 'band_open']);
const SEASON_INSTANTS = { Winter: 0, Spring: 3, Summer: 6, Autumn: 9 };

/** A row without the ionosphere's fields, its texts read (outlook rows work them out when read). */
function documented(r) {
  return Object.fromEntries(Object.entries(r).filter(([key]) => !IONOSPHERE_FIELDS.has(key)));
}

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
    const { results, seasonal } = computeAnalysis(instant, mode, solar, selection, { ...inputs, mufGate: false });
    results.forEach((r, k) => out.push(JSON.stringify([s, 'results', k, ...row(documented(r))])));
    for (const [season, rows] of Object.entries(seasonal)) rows.forEach((r, k) => out.push(JSON.stringify([s, season, k, ...row(documented(r))])));
  });
  return `${out.join('\n')}\n`;
}

/** The golden rows as records: scenario → section → list of {field: value}, texts resolved. */
function goldenRows() {
  const texts = [];
  let names = [];
  const rows = new Map();
  for (const line of readFileSync(GOLDEN, 'utf8').split('\n')) {
    if (!line) continue;
    const item = JSON.parse(line);
    if (item[0] === 'text') texts[item[1]] = item[2];
    else if (item[0] === 'fields') names = item[1];
    else {
      const [s, section, , ...values] = item;
      const record = Object.fromEntries(names.map((name, i) => [name, values[i]?.text !== undefined ? texts[values[i].text] : values[i]]));
      const key = `${s} ${section}`;
      if (!rows.has(key)) rows.set(key, []);
      rows.get(key).push(record);
    }
  }
  return rows;
}

test('whole analyses without the ionosphere match the golden file field by field', () => {
  const actual = lines();
  if (process.env.UPDATE_GOLDEN === '1') writeFileSync(GOLDEN, actual);
  assert.ok(existsSync(GOLDEN), 'golden file missing (run with UPDATE_GOLDEN=1 to create it)');
  const expected = readFileSync(GOLDEN, 'utf8').split('\n');
  const got = actual.split('\n');
  const first = got.findIndex((line, k) => line !== expected[k]);
  assert.equal(first, got.length === expected.length ? -1 : first, 'differing line count');
  assert.equal(got[first], expected[first], `first difference at line ${first + 1}`);
});

test('with the MUF gate, every row of a band the ionosphere carries keeps its golden values', (t) => {
  const golden = goldenRows();
  const changed = [];
  let kept = 0;
  MODEL_SCENARIOS.forEach(([name, instant, mode, solar, selection, inputs], s) => {
    const { results, seasonal } = computeAnalysis(instant, mode, solar, selection, inputs);
    const short = greatCircle(inputs.origin, inputs.destination);
    const models = {
      'Short path': pathMufModel(inputs.origin, short.bearing, short.distance, solarIndices(solar).f107),
      'Long path': pathMufModel(inputs.origin, (short.bearing + 180) % 360, Math.max(0, 24901 - short.distance), solarIndices(solar).f107),
    };
    const year = instant.getUTCFullYear();
    const sections = [['results', results, instant.getTime()]];
    for (const [season, rows] of Object.entries(seasonal)) sections.push([season, rows, Date.UTC(year, SEASON_INSTANTS[season], 15, 18)]);
    for (const [section, rows, ms] of sections) {
      const before = golden.get(`${s} ${section}`) ?? [];
      for (const row of rows) {
        const muf = models[row.path_type].at(ms);
        assert.equal(row.muf_mhz, muf.muf50, `${name}: muf_mhz is the path's median MUF`);
        const gate = mufGate(BAND_FREQUENCIES[row.band], muf);
        // An outlook row names its best antenna; above the MUF every antenna may tie at the cap.
        const same = before.find((g) => g.band === row.band && g.path_type === row.path_type && (section !== 'results' || g.antenna === row.antenna));
        assert.ok(same, `${name} ${section}: ${row.band} m ${row.antenna} ${row.path_type} is in the golden file`);
        const now = documented(row);
        const then = { ...same };
        delete now.best_window;
        delete then.best_window;
        if (gate.open) {
          // The window scan gates each hour of the day, so only its text may move on an open band.
          assert.deepEqual(now, then, `${name} ${section}: ${row.band} m ${row.antenna} ${row.path_type}`);
          assert.equal(row.band_open, true);
          kept++;
        } else if (JSON.stringify(now) !== JSON.stringify(then)) {
          changed.push(`${s} ${section} ${row.band} m ${row.path_type}: ${then.antenna} ${then.score.toFixed(2)} ${then.quality} → ${now.antenna} ${now.score.toFixed(2)} ${now.quality}`);
        }
      }
    }
  });
  assert.ok(kept > 0 && changed.length > 0, 'the scenarios hold open bands and gated ones');
  t.diagnostic(`${kept} rows on open bands unchanged; the gate changed ${changed.length} rows:`);
  for (const line of changed) t.diagnostic(line);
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
