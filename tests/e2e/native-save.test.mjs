// Exports in the desktop window reach the disk through GTK's own save dialog: the page's
// download click opens the dialog, a user types a path into it, and the host writes the
// bytes there. In Chromium, without the page bridge, the click stays a browser download.
import assert from 'node:assert/strict';
import { createHash } from 'node:crypto';
import { createReadStream } from 'node:fs';
import { chmod, mkdtemp, readdir, readFile, rm, stat, writeFile } from 'node:fs/promises';
import os from 'node:os';
import path from 'node:path';
import { pollUntil } from './harness/bounded.mjs';
import { forEachEngine } from './harness/engines.mjs';
import { focus, pressKeys, typeText, visibleTitlesOf, visibleWindowOwnedBy, visibleWindowTitled, windowGone } from './harness/x11-keyboard.mjs';
import { mountRefusingModeChanges, refusingMountUnavailable } from './mode-refusing-mount.mjs';
import { answerSaveDialog, chooseFile } from './save-dialog.mjs';

const hostOnly = { engines: ['host'] };
const exportBytes = 100_000_000;

// The same bytes in the page and here: a pattern that a shifted or dropped chunk breaks.
function patternByte(index) {
  return (index * 31 + (index >>> 16)) & 255;
}

function patternDigest(size) {
  const hash = createHash('sha256');
  const chunk = Buffer.alloc(1 << 20);
  for (let start = 0; start < size; start += chunk.length) {
    const length = Math.min(chunk.length, size - start);
    for (let i = 0; i < length; i += 1) chunk[i] = patternByte(start + i);
    hash.update(chunk.subarray(0, length));
  }
  return hash.digest('hex');
}

async function fileDigest(file) {
  const hash = createHash('sha256');
  for await (const chunk of createReadStream(file)) hash.update(chunk);
  return hash.digest('hex');
}

// Clicks a detached download anchor for size pattern bytes, as the export action does,
// with the page in language; the save's end is parked on the window.
function startExport(page, { name, size, language }) {
  return page.evaluate((name, size, language, patternSource) => {
    const patternByte = new Function(`return (${patternSource})`)();
    window.brvI18n = { language };
    const bytes = new Uint8Array(size);
    for (let i = 0; i < size; i += 1) bytes[i] = patternByte(i);
    const anchor = document.createElement('a');
    anchor.href = URL.createObjectURL(new Blob([bytes], { type: 'audio/wav' }));
    anchor.download = name;
    window.__brvSaveEnded = false;
    Promise.resolve(anchor.click()).then(() => (window.__brvSaveEnded = true));
    setTimeout(() => URL.revokeObjectURL(anchor.href), 60_000);
    return true;
  }, name, size, language, patternByte.toString());
}

// The page's modules, the save bridge among them, have run once the page has loaded.
async function openPage(page) {
  await page.goto('index.html');
  await pollUntil(() => page.evaluate(() => document.readyState === 'complete'), { timeoutMs: 30_000, what: 'the page to load' });
}

async function toastAfterSave(page) {
  await pollUntil(() => page.evaluate(() => window.__brvSaveEnded), { timeoutMs: 120_000, intervalMs: 250, what: 'the save to end' });
  return page.evaluate(() => document.getElementById('toast').textContent);
}

async function withFolder(use) {
  const folder = await mkdtemp(path.join(os.tmpdir(), 'brv-native-save-'));
  try {
    return await use(folder);
  } finally {
    await rm(folder, { recursive: true, force: true });
  }
}

forEachEngine('a 100 MB export goes through the save dialog to the typed path, byte for byte', async (page) => {
  await openPage(page);
  await withFolder(async (folder) => {
    const target = path.join(folder, 'Gespeichert_A Minor_99.5BPM.wav');
    await startExport(page, { name: 'Probe_C Major_120BPM.wav', size: exportBytes, language: 'en' });
    await answerSaveDialog('Save BRV export', chooseFile(target));
    assert.equal(await toastAfterSave(page), 'WAV exported: Probe_C Major_120BPM.wav');
    assert.deepEqual(await readdir(folder), [path.basename(target)], 'no temporary file is left');
    assert.equal((await stat(target)).size, exportBytes);
    assert.equal(await fileDigest(target), patternDigest(exportBytes));
  });
  assert.deepEqual(await page.consoleErrors(), []);
}, hostOnly);

forEachEngine('a German page gets the German dialog; cancelling it writes nothing and says so', async (page) => {
  await openPage(page);
  await withFolder(async (folder) => {
    const existing = path.join(folder, 'BRV-Session.zip');
    await writeFile(existing, 'the earlier session');
    await startExport(page, { name: 'BRV-Session.zip', size: 1000, language: 'de' });
    await answerSaveDialog('BRV-Export speichern', () => pressKeys('Escape'));
    assert.equal(await toastAfterSave(page), 'Export abgebrochen.');
    assert.deepEqual(await readdir(folder), ['BRV-Session.zip']);
  });
}, hostOnly);

forEachEngine('the dialog asks before replacing an existing file, and then replaces it', async (page) => {
  await openPage(page);
  await withFolder(async (folder) => {
    const existing = path.join(folder, 'BRV-Session.ZIP');
    await writeFile(existing, 'the earlier session');
    await startExport(page, { name: 'BRV-Session.zip', size: 1000, language: 'en' });
    const dialog = await visibleWindowTitled('Save BRV export');
    await focus(dialog);
    await pressKeys('ctrl+a');
    await typeText(existing);
    await pressKeys('Return');
    const question = await visibleWindowOwnedBy(dialog);
    assert.equal(await readFile(existing, 'utf8'), 'the earlier session', 'nothing is written before the answer');
    await focus(question);
    await pressKeys('Return');
    await windowGone(dialog);
    assert.equal(await toastAfterSave(page), 'ZIP exported.');
    assert.equal(await fileDigest(existing), patternDigest(1000));
  });
}, hostOnly);

forEachEngine('on a file system that refuses mode changes, a save replaces an existing file and makes a new one', async (page) => {
  await openPage(page);
  await withFolder(async (root) => {
    const mount = mountRefusingModeChanges(root);
    try {
      const existing = path.join(mount.folder, 'BRV-Session.zip');
      await writeFile(existing, 'the earlier session');
      await assert.rejects(chmod(existing, 0o600), { code: 'EPERM' }, 'the mount refuses mode changes');

      await startExport(page, { name: 'BRV-Session.zip', size: 1000, language: 'en' });
      await answerSaveDialog('Save BRV export', chooseFile(existing, { replacing: true }));
      assert.equal(await toastAfterSave(page), 'ZIP exported.');
      assert.equal(await fileDigest(existing), patternDigest(1000));

      const created = path.join(mount.folder, 'Neu_A Minor_99.5BPM.wav');
      await startExport(page, { name: 'Probe_C Major_120BPM.wav', size: 3000, language: 'en' });
      await answerSaveDialog('Save BRV export', chooseFile(created));
      assert.equal(await toastAfterSave(page), 'WAV exported: Probe_C Major_120BPM.wav');
      assert.equal(await fileDigest(created), patternDigest(3000));

      assert.deepEqual((await readdir(mount.folder)).sort(), ['BRV-Session.zip', 'Neu_A Minor_99.5BPM.wav'], 'nothing else is left');
    } finally {
      mount.unmount();
    }
  });
}, { ...hostOnly, skip: refusingMountUnavailable() });

forEachEngine('a write the system refuses ends in the failure text with the system\'s reason', async (page) => {
  await openPage(page);
  await startExport(page, { name: 'x.wav', size: 1000, language: 'de' });
  await answerSaveDialog('BRV-Export speichern', chooseFile('/proc/brv-export.wav'));
  assert.match(await toastAfterSave(page), /^Export fehlgeschlagen: .+ \(os error \d+\)$/);
}, hostOnly);

forEachEngine('calls with bad arguments end in their texts without a dialog, and a lone surrogate arrives as U+FFFD', async (page) => {
  await openPage(page);
  const outcomes = await page.evaluate(async () => {
    const invoke = window.__BRV_SHELL__.invoke;
    const outcome = (promise) => promise.then((answer) => ({ answer }), (rejection) => ({ rejection }));
    return {
      missing: await outcome(invoke('choose_export_path', { defaultName: 'a.wav', extension: 'wav' })),
      wrongType: await outcome(invoke('choose_export_path', { defaultName: 'a.wav', extension: 1, language: 'en' })),
      bytes: await outcome(invoke('choose_export_path', new Uint8Array([1, 2]))),
      extension: await outcome(invoke('choose_export_path', { defaultName: 'a.mp3', extension: 'mp3', language: 'de\ud800' })),
      jsonWrite: await outcome(invoke('write_pending_export', { bytes: [1, 2] })),
      noPath: await outcome(invoke('write_pending_export', new Uint8Array(0))),
      surrogate: await outcome(invoke('automation_echo', { text: 'a\ud800b\udc00' })),
    };
  });
  assert.deepEqual(outcomes, {
    missing: { rejection: 'command choose_export_path, argument `language`: missing required key' },
    wrongType: { rejection: 'command choose_export_path, argument `extension`: expected a string, got number' },
    bytes: { rejection: 'command choose_export_path, argument `defaultName`: expected a JSON object, but the call sent raw bytes' },
    extension: { rejection: 'Unsupported export extension.' },
    jsonWrite: { rejection: 'Expected raw export bytes.' },
    noPath: { rejection: 'No export path selected.' },
    surrogate: { answer: { text: 'a\ufffdb\ufffd' } },
  });
  assert.deepEqual(await visibleTitlesOf('Save BRV export'), []);
}, hostOnly);

forEachEngine('without the page bridge a download click stays the browser\'s own', async (page) => {
  await openPage(page);
  const outcome = await page.evaluate(() => {
    const anchor = document.createElement('a');
    anchor.href = URL.createObjectURL(new Blob(['x']));
    anchor.download = 'a.wav';
    return { bridge: '__BRV_SHELL__' in window, answer: String(anchor.click()), toast: document.getElementById('toast').textContent };
  });
  assert.deepEqual(outcome, { bridge: false, answer: 'undefined', toast: '' });
}, { engines: ['chromium'] });
