// Builds the five files the host stores and serves: index.html, styles.css, app.js, worldmap.js, places.bin.
// Usage: node web/build.mjs OUTDIR
// app.js is the bundle of web/src/; the two data files come from their generators in web/data/, which
// run first when their inputs changed (web/data/generate.mjs); the small placeholders kept beside them
// stand in only when a generated file is absent.
import { build } from 'esbuild';
import { copyFile, mkdir, readFile, writeFile, stat } from 'node:fs/promises';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { generateData } from './data/generate.mjs';

const webDir = path.dirname(fileURLToPath(import.meta.url));
const outDir = path.resolve(process.argv[2] || path.join(webDir, '..', 'build', 'static'));

async function exists(file) {
  try {
    await stat(file);
    return true;
  } catch {
    return false;
  }
}

/** Writes a file only when its content changed, so the host is not relinked for nothing. */
async function writeIfChanged(file, content) {
  try {
    const old = await readFile(file);
    if (Buffer.compare(old, Buffer.from(content)) === 0) return;
  } catch {
    // missing: write it
  }
  await writeFile(file, content);
}

async function main() {
  await mkdir(outDir, { recursive: true });
  await generateData();
  // The place index worker, bundled on its own; app.js carries it as text and starts it from a blob,
  // which works for a page opened from disk as well as a served one.
  const worker = await build({
    entryPoints: [path.join(webDir, 'src', 'places', 'placeIndexWorker.js')],
    bundle: true,
    format: 'iife',
    target: ['chrome110'],
    charset: 'utf8',
    legalComments: 'none',
    minify: true,
    write: false,
    logLevel: 'warning',
  });
  const result = await build({
    define: { 'globalThis.__LUMIVAR_PLACE_INDEX_WORKER__': JSON.stringify(worker.outputFiles[0].text) },
    entryPoints: [path.join(webDir, 'src', 'main.js')],
    bundle: true,
    format: 'iife',
    target: ['chrome110'],
    charset: 'utf8',
    legalComments: 'none',
    // The page waits for this script before it starts; at half the size it compiles in half the time,
    // beside the place database compiling at the same time.
    minify: true,
    write: false,
    logLevel: 'warning',
  });
  await writeIfChanged(path.join(outDir, 'app.js'), result.outputFiles[0].contents);
  for (const name of ['index.html', 'styles.css']) {
    await writeIfChanged(path.join(outDir, name), await readFile(path.join(webDir, 'static', name)));
  }
  for (const name of ['places.bin', 'worldmap.js']) {
    const generated = path.join(webDir, 'data', 'out', name);
    const source = (await exists(generated)) ? generated : path.join(webDir, 'data', 'placeholder', name);
    const target = path.join(outDir, name);
    const [a, b] = await Promise.all([stat(source), stat(target).catch(() => null)]);
    if (!b || a.size !== b.size || a.mtimeMs > b.mtimeMs) await copyFile(source, target);
  }
}

main().catch((err) => {
  console.error(err.message || err);
  process.exit(1);
});
