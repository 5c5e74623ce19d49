// The common page API behaves alike in both engines, so that a page test written once
// means the same thing in each.
import assert from 'node:assert/strict';
import { mkdtemp, readFile, rm, writeFile } from 'node:fs/promises';
import os from 'node:os';
import path from 'node:path';
import { forEachEngine } from './harness/engines.mjs';
import { probePage, resultsDir, viewport } from './harness/locations.mjs';

function pngSize(bytes) {
  assert.equal(bytes.subarray(1, 4).toString(), 'PNG', 'a PNG file');
  return { width: bytes.readUInt32BE(16), height: bytes.readUInt32BE(20) };
}

forEachEngine('evaluate passes JSON arguments, awaits the function and reports its error', async (page) => {
  await page.goto(probePage);
  assert.deepEqual(
    await page.evaluate(async (count, options) => ({ total: count + options.add, text: `${options.word}!` }), 40, { add: 2, word: 'grün' }),
    { total: 42, text: 'grün!' },
  );
  await assert.rejects(
    page.evaluate(async () => {
      throw new RangeError('probe failure');
    }),
    /RangeError: probe failure/,
  );
});

forEachEngine('click sends a trusted click to the element', async (page) => {
  await page.goto(probePage);
  await page.evaluate(() => {
    const button = Object.assign(document.createElement('button'), { id: 'probe-button', textContent: 'probe' });
    button.addEventListener('click', (event) => (window.probeClicks = [...(window.probeClicks ?? []), event.isTrusted]));
    document.body.prepend(button);
  });
  await page.click('#probe-button');
  assert.deepEqual(await page.evaluate(() => window.probeClicks), [true]);
});

forEachEngine('setInputFiles hands the files to a file input', async (page) => {
  const folder = await mkdtemp(path.join(os.tmpdir(), 'brv-files-'));
  try {
    const files = [
      { name: 'first take.wav', text: 'RIFF probe' },
      { name: 'zweite.flac', text: 'fLaC probe, longer' },
    ];
    for (const file of files) await writeFile(path.join(folder, file.name), file.text);
    await page.goto(probePage);
    await page.evaluate(() => {
      const input = Object.assign(document.createElement('input'), { id: 'probe-files', type: 'file', multiple: true });
      input.addEventListener('change', () => (window.probeChanges = (window.probeChanges ?? 0) + 1));
      document.body.prepend(input);
    });
    await page.setInputFiles('#probe-files', files.map((file) => path.join(folder, file.name)));
    const received = await page.evaluate(async () => ({
      changes: window.probeChanges,
      files: await Promise.all([...document.getElementById('probe-files').files].map(async (file) => ({ name: file.name, text: await file.text() }))),
    }));
    assert.deepEqual(received, { changes: 1, files });
  } finally {
    await rm(folder, { recursive: true, force: true });
  }
});

forEachEngine('screenshot writes a PNG of the 1440 × 840 view', async (page) => {
  await page.goto(probePage);
  const file = path.join(resultsDir, `probe-page-${page.engine}.png`);
  await page.screenshot(file);
  assert.deepEqual(pngSize(await readFile(file)), viewport);
});
