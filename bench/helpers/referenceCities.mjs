// The offline place database as the page loaded it before it became a binary file: the 24 MB script
// cities.js, made by that commit's own generator from the same GeoNames packages. Benchmarks load it on
// a bare page as the same-run reference for the binary file. It is kept outside git, in the temporary
// folder, and made again only when missing (about 15 s).
import { execFileSync } from 'node:child_process';
import { existsSync, mkdirSync, mkdtempSync, renameSync, rmSync, symlinkSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

/** The last commit whose generator wrote cities.js. */
export const CITIES_SCRIPT_COMMIT = 'f8f56ed';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..', '..');

/** Path of the reference cities.js, generated on first use. */
export function referenceCitiesScript(commit = CITIES_SCRIPT_COMMIT) {
  const cacheDir = path.join(os.tmpdir(), 'lumivar-bench-cache');
  const file = path.join(cacheDir, `cities-${commit}.js`);
  if (existsSync(file)) return file;
  mkdirSync(cacheDir, { recursive: true });
  const dir = mkdtempSync(path.join(os.tmpdir(), 'lumivar-reference-cities-'));
  try {
    const archive = execFileSync('git', ['-C', root, 'archive', commit, 'web/data', 'web/src/places', 'package.json', 'package-lock.json'], { maxBuffer: 1 << 28 });
    execFileSync('tar', ['-x', '-C', dir], { input: archive });
    // The generator reads the GeoNames tables from the npm packages installed here.
    symlinkSync(path.join(root, 'node_modules'), path.join(dir, 'node_modules'));
    const temp = `${file}.${process.pid}.tmp`;
    execFileSync('node', [path.join(dir, 'web', 'data', 'buildCities.mjs'), temp], { stdio: ['ignore', 'ignore', 'inherit'] });
    renameSync(temp, file);
    return file;
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
}
