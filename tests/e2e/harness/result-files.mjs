// Files that the page tests leave to look at, such as screenshots: their folder is made
// first, so that a test file run on its own needs nothing prepared.
import { mkdir, writeFile } from 'node:fs/promises';
import path from 'node:path';

export async function writeResultFile(file, bytes) {
  await mkdir(path.dirname(file), { recursive: true });
  await writeFile(file, bytes);
}
