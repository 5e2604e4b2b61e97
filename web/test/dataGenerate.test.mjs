// The build reruns a data generator only when its inputs changed or its output is missing.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtempSync, rmSync, writeFileSync, unlinkSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { generateData } from '../data/generate.mjs';

test('generators run on first build, after an input changes, and when the output is gone', async () => {
  const root = mkdtempSync(path.join(os.tmpdir(), 'lumivar-generate-'));
  try {
    const out = path.join(root, 'out');
    writeFileSync(path.join(root, 'source.mjs'), 'one');
    writeFileSync(path.join(root, 'package-lock.json'), '{}');
    let runs = 0;
    let fail = false;
    const generated = [
      {
        output: 'data.js',
        inputs: ['source.mjs', 'package-lock.json'],
        run: async (file) => {
          runs += 1;
          if (fail) throw new Error('generator failed');
          writeFileSync(file, `run ${runs}`);
        },
      },
    ];
    const build = () => generateData({ root, out, generated });

    assert.deepEqual(await build(), ['data.js']);
    assert.deepEqual(await build(), [], 'nothing changed');
    writeFileSync(path.join(root, 'package-lock.json'), '{"changed":true}');
    assert.deepEqual(await build(), ['data.js'], 'the lock file changed');
    unlinkSync(path.join(out, 'data.js'));
    assert.deepEqual(await build(), ['data.js'], 'the output was deleted');

    // A failed run leaves the old stamp, so the next build tries again rather than trusting old output.
    writeFileSync(path.join(root, 'source.mjs'), 'two');
    fail = true;
    await assert.rejects(build(), /generator failed/);
    fail = false;
    assert.deepEqual(await build(), ['data.js']);
    assert.equal(runs, 5);
  } finally {
    rmSync(root, { recursive: true, force: true });
  }
});
