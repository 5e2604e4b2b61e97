// The browser application's sources as they stood at an earlier commit, for benchmarks that time the
// current code beside the code before a change, in the same run. Taken from git into a temporary folder.
import { execFileSync } from 'node:child_process';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';

/** The commit the work on the model's and the place index's speed started from. */
export const REFERENCE_COMMIT = 'a0bab92';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..', '..');

/**
 * Imports a module of web/src (e.g. "model/index.js") as it was at `commit`: {module, cleanup}, or null
 * when the commit is not in this clone.
 */
export async function importAtCommit(modulePath, commit = REFERENCE_COMMIT) {
  const dir = mkdtempSync(path.join(os.tmpdir(), 'lumivar-reference-'));
  const cleanup = () => rmSync(dir, { recursive: true, force: true });
  try {
    const archive = execFileSync('git', ['-C', root, 'archive', commit, 'web/src'], { stdio: ['ignore', 'pipe', 'ignore'] });
    execFileSync('tar', ['-x', '-C', dir], { input: archive });
    // The folder has no package.json of its own; mark its files as ES modules.
    writeFileSync(path.join(dir, 'package.json'), '{"type":"module"}');
    return { module: await import(pathToFileURL(path.join(dir, 'web', 'src', modulePath)).href), cleanup };
  } catch {
    cleanup();
    return null;
  }
}
