// Set-up's generated files keep their modification times when their bytes do not change, so
// that the build finds nothing to redo after a second set-up.
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { readdirSync, statSync } from 'node:fs';
import { mkdtemp, readFile, rm, stat, utimes } from 'node:fs/promises';
import os from 'node:os';
import path from 'node:path';
import { test } from 'node:test';
import { promisify } from 'node:util';
import { frontEndDir, root } from '../../scripts/front-end/paths.mjs';
import { writeIfChanged } from '../../scripts/front-end/write-if-changed.mjs';

const past = new Date('2020-01-01T00:00:00Z');
const text = Buffer.from('text');

test('a file is written only when it is missing or its bytes differ', async (t) => {
  const dir = await mkdtemp(path.join(os.tmpdir(), 'brv-write-if-changed-'));
  t.after(() => rm(dir, { recursive: true, force: true }));
  const cases = [
    { name: 'missing, in a missing folder', before: null, content: 'text', written: true },
    { name: 'same text', before: 'text', content: 'text', written: false },
    { name: 'same bytes as a typed array', before: 'text', content: new TextEncoder().encode('text'), written: false },
    {
      name: 'same bytes seen through part of a larger buffer',
      before: 'ex',
      content: new Uint8Array(text.buffer, text.byteOffset + 1, 2),
      written: false,
    },
    { name: 'other text', before: 'text', content: 'texts', written: true },
    { name: 'one byte changed', before: 'text', content: Buffer.from('tExt'), written: true },
  ];
  for (const [index, { name, before, content, written }] of cases.entries()) {
    const file = path.join(dir, String(index), 'nested', 'file.bin');
    if (before !== null) {
      await writeIfChanged(file, before);
      await utimes(file, past, past);
    }
    assert.equal(await writeIfChanged(file, content), written, name);
    assert.deepEqual(await readFile(file), Buffer.from(content), name);
    assert.equal((await stat(file)).mtime.getTime() === past.getTime(), !written, `${name}: modification time`);
  }
});

function modificationTimes(dir) {
  return Object.fromEntries(
    readdirSync(dir, { recursive: true, withFileTypes: true })
      .filter((entry) => entry.isFile())
      .map((entry) => {
        const file = path.join(entry.parentPath, entry.name);
        return [path.relative(dir, file), statSync(file).mtimeMs];
      }),
  );
}

test('producing the vendored and generated front-end files again touches none of them', async () => {
  const run = (script) => promisify(execFile)(process.execPath, [path.join(root, script)], { cwd: root });
  const produce = async () => {
    await run('scripts/vendor.mjs');
    await run('scripts/build-front-end.mjs');
  };
  await produce();
  const before = modificationTimes(frontEndDir);
  await produce();
  assert.deepEqual(modificationTimes(frontEndDir), before);
});
