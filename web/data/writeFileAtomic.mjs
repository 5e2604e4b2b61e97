// Replaces a generated file whole, so an interrupted build never leaves half a file behind that a
// later build would mistake for a finished one.
import { mkdir, rename, writeFile } from 'node:fs/promises';
import path from 'node:path';

/** Writes `text` to `file` through a temporary file in the same folder and a rename. */
export async function writeFileAtomic(file, text) {
  await mkdir(path.dirname(file), { recursive: true });
  const temp = `${file}.${process.pid}.tmp`;
  await writeFile(temp, text);
  await rename(temp, file);
}
