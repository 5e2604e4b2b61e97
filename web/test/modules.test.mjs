// Every module of the page imports under Node, where there is no document or window: nothing may
// touch the page at import time. main.js is the one entry that starts the page and is left out.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readdirSync } from 'node:fs';
import path from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';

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
