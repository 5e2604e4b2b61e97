// Every module of the page imports under Node, where there is no document or window: nothing may
// touch the page at import time. main.js is the one entry that starts the page and is left out. And no
// module reaches itself through its imports: a room announces changes and the others listen.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readdirSync } from 'node:fs';
import path from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';
import { build } from 'esbuild';

const srcDir = fileURLToPath(new URL('../src/', import.meta.url));

function modulesUnder(dir) {
  return readdirSync(dir, { withFileTypes: true }).flatMap((entry) => {
    const full = path.join(dir, entry.name);
    if (entry.isDirectory()) return modulesUnder(full);
    return entry.name.endsWith('.js') && full !== path.join(srcDir, 'main.js') ? [full] : [];
  });
}

test('every module imports without a page', async () => {
  const files = modulesUnder(srcDir);
  assert.ok(files.length > 10);
  for (const file of files) await assert.doesNotReject(import(pathToFileURL(file).href), file);
});

test('no module imports itself through other modules', async () => {
  // esbuild reads every import form (static, re-export); its list of what each file imports is the graph.
  const { metafile } = await build({
    entryPoints: [path.join(srcDir, 'main.js'), ...modulesUnder(srcDir)],
    bundle: true,
    write: false,
    metafile: true,
    outdir: path.join(srcDir, 'unused-out'),
    format: 'esm',
    platform: 'browser',
    logLevel: 'silent',
    absWorkingDir: path.resolve(srcDir, '..', '..'),
  });
  // Our files only: how a package from npm is arranged inside is not ours to judge.
  const ours = (file) => file.startsWith('web/src/');
  const imports = new Map(
    Object.entries(metafile.inputs)
      .filter(([file]) => ours(file))
      .map(([file, { imports: list }]) => [file, list.map((i) => i.path).filter(ours)]),
  );
  assert.ok(imports.size > 10, 'the graph holds our modules');
  // Depth-first search; a file met again while still on the path closes a circle.
  const circles = [];
  const state = new Map();
  const visit = (file, trail) => {
    state.set(file, 'open');
    for (const next of imports.get(file) ?? []) {
      if (state.get(next) === 'open') circles.push([...trail.slice(trail.indexOf(next)), next].join(' → '));
      else if (!state.has(next)) visit(next, [...trail, next]);
    }
    state.set(file, 'done');
  };
  for (const file of imports.keys()) if (!state.has(file)) visit(file, [file]);
  assert.deepEqual(circles, []);
});
