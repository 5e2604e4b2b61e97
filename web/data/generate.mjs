// Brings web/data/out/ up to date: reruns a generator only when one of its inputs (the generator
// sources, the shared normalizer, package-lock.json) changed since it last ran, or its output is missing.
// A stamp beside each output records the hash of the inputs it was made from.
// Usage: node web/data/generate.mjs   (web/build.mjs calls generateData() before it copies the files)
import { createHash } from 'node:crypto';
import { readdirSync } from 'node:fs';
import { mkdir, readFile } from 'node:fs/promises';
import path from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';
import { writeFileAtomic } from './writeFileAtomic.mjs';

const dataDir = path.dirname(fileURLToPath(import.meta.url));
const repoRoot = path.resolve(dataDir, '..', '..');
const outDir = path.join(dataDir, 'out');

// Every generator module counts as an input of both outputs, so a helper added later cannot be left
// out of a list; the price is rerunning both (a few seconds) when only one of them changed.
const generatorSources = readdirSync(dataDir)
  .filter((name) => name.endsWith('.mjs'))
  .sort()
  .map((name) => `web/data/${name}`);
const inputs = [...generatorSources, 'web/src/places/normalizePlace.js', 'package-lock.json'];

/** The generated files, each with the inputs it depends on (paths relative to the repository). */
export const GENERATED = [
  {
    output: 'places.bin',
    inputs: [...inputs, 'web/src/places/placeFormat.js'],
    run: async (file) => (await import('./buildPlaces.mjs')).writePlaces(file),
  },
  {
    output: 'worldmap.js',
    inputs,
    run: async (file) => (await import('./buildWorldMap.mjs')).writeWorldMap(file),
  },
];

/** SHA-256 over the inputs' names and contents (hex). */
export async function inputsHash(root, inputs) {
  const hash = createHash('sha256');
  for (const name of inputs) {
    hash.update(`${name}\0`);
    hash.update(await readFile(path.join(root, name)));
    hash.update('\0');
  }
  return hash.digest('hex');
}

async function readOrEmpty(file) {
  try {
    return await readFile(file, 'utf8');
  } catch {
    return '';
  }
}

/**
 * Runs each generator whose stamp does not match its inputs or whose output is missing.
 * Returns the names of the outputs it regenerated.
 */
export async function generateData({ root = repoRoot, out = outDir, generated = GENERATED } = {}) {
  const made = [];
  await mkdir(out, { recursive: true });
  for (const { output, inputs, run } of generated) {
    const file = path.join(out, output);
    const stampFile = `${file}.stamp`;
    const hash = await inputsHash(root, inputs);
    const [stamp, existing] = await Promise.all([readOrEmpty(stampFile), readOrEmpty(file)]);
    if (stamp.trim() === hash && existing) continue;
    await run(file);
    // The stamp is written last, so a generator that failed halfway is rerun next time.
    await writeFileAtomic(stampFile, `${hash}\n`);
    made.push(output);
  }
  return made;
}

if (import.meta.url === pathToFileURL(process.argv[1] || '').href) {
  generateData().catch((err) => {
    console.error(err.message || err);
    process.exit(1);
  });
}
