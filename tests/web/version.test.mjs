// The status bar's version is written into the page by hand; the build's version is the
// one source of truth.
import assert from 'node:assert/strict';
import { readFile } from 'node:fs/promises';
import { test } from 'node:test';

const read = (file) => readFile(new URL(`../../${file}`, import.meta.url), 'utf8');

test('the status bar shows the version of the build', async () => {
  const build = /^project\(brelvane VERSION (\d+\.\d+\.\d+)[\s)]/m.exec(await read('CMakeLists.txt'));
  assert.ok(build, 'CMakeLists.txt names the project version');
  const shown = /<span class="status-version">BRV ([^<]*)<\/span>/.exec(await read('desktop-dist/index.html'));
  assert.ok(shown, 'index.html has the status bar version');
  assert.equal(shown[1], build[1]);
});
