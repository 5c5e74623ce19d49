// An export lands where the user looked: in the folder that GTK's save dialog shows,
// whatever folders the page's suggested name carries, and at the path the user confirmed,
// whatever symbolic link is put there between the choice and the write. The host runs in a
// scratch tree whose innermost folder is its working folder, which the dialog opens in, so
// that a name that climbs out of it lands somewhere the test can see. Host only: Chromium
// has no save dialog.
import assert from 'node:assert/strict';
import { lstat, mkdir, mkdtemp, readdir, readFile, rm, symlink, writeFile } from 'node:fs/promises';
import os from 'node:os';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';
import { pollUntil } from './harness/bounded.mjs';
import { selectedEngines } from './harness/engines.mjs';
import { startHostEngine } from './harness/host.mjs';
import { pressKeys } from './harness/x11-keyboard.mjs';
import { answerSaveDialog, chooseFile } from './save-dialog.mjs';

const testTimeoutMs = 240_000;
const exportText = 'RIFF the export';

// Every file under folder, as paths relative to it (links as links, not followed).
async function filesUnder(folder, prefix = '') {
  const found = [];
  for (const entry of await readdir(folder, { withFileTypes: true })) {
    const relative = path.join(prefix, entry.name);
    if (entry.isDirectory()) found.push(...(await filesUnder(path.join(folder, entry.name), relative)));
    else found.push(relative);
  }
  return found.sort();
}

describe('where a save lands', { skip: !selectedEngines().includes('host') && 'host not in BRV_ENGINES' }, () => {
  let root;
  let shown;
  let engine;
  let page;

  before(async () => {
    root = await mkdtemp(path.join(os.tmpdir(), 'brv-save-location-'));
    shown = path.join(root, 'a', 'b', 'shown');
    await mkdir(shown, { recursive: true });
    engine = await startHostEngine({ cwd: shown });
    ({ page } = await engine.open());
    await page.goto('index.html');
    await pollUntil(() => page.evaluate(() => document.readyState === 'complete'), { timeoutMs: 30_000, what: 'the page to load' });
  });

  after(async () => {
    await engine?.close();
    if (root) await rm(root, { recursive: true, force: true });
  });

  // Starts a host call from the page and parks its outcome on the window.
  function startCall(command, args) {
    return page.evaluate((command, args, text) => {
      window.__brvCall = null;
      const argument = args ?? new TextEncoder().encode(text);
      window.__BRV_SHELL__.invoke(command, argument).then(
        (answer) => (window.__brvCall = { answer }),
        (rejection) => (window.__brvCall = { rejection }),
      );
      return true;
    }, command, args, exportText);
  }

  function callOutcome() {
    return pollUntil(() => page.evaluate(() => window.__brvCall), { timeoutMs: 60_000, intervalMs: 100, what: 'the host call to answer' });
  }

  test('a suggested name that names folders is saved under its last part in the shown folder', { timeout: testTimeoutMs }, async () => {
    const elsewhere = path.join(root, 'elsewhere');
    await mkdir(elsewhere);
    for (const name of ['../../x.wav', 'a/../../x.wav', `${elsewhere}/x.wav`]) {
      await page.evaluate((name, text) => {
        window.brvI18n = { language: 'en' };
        const anchor = document.createElement('a');
        anchor.href = URL.createObjectURL(new Blob([text], { type: 'audio/wav' }));
        anchor.download = name;
        window.__brvSaveEnded = false;
        Promise.resolve(anchor.click()).then(() => (window.__brvSaveEnded = true));
        return true;
      }, name, exportText);
      await answerSaveDialog('Save BRV export', () => pressKeys('Return'));
      await pollUntil(() => page.evaluate(() => window.__brvSaveEnded), { timeoutMs: 60_000, intervalMs: 100, what: 'the save to end' });
      assert.equal(await page.evaluate(() => document.getElementById('toast').textContent), `WAV exported: ${name}`);
      assert.deepEqual(await filesUnder(root), ['a/b/shown/x.wav'], name);
      assert.equal(await readFile(path.join(shown, 'x.wav'), 'utf8'), exportText, name);
      await rm(path.join(shown, 'x.wav'));
    }
  });

  test('a link put at the chosen path before the write is replaced, and a chosen link still leads to its target', { timeout: testTimeoutMs }, async () => {
    const outside = path.join(root, 'outside');
    const real = path.join(root, 'real');
    await mkdir(outside);
    await mkdir(real);
    const victim = path.join(outside, 'victim.wav');
    const cases = [
      {
        what: 'a new file, where a link to another file appears',
        chosen: path.join(shown, 'new.wav'),
        swap: async (chosen) => symlink(victim, chosen),
        written: path.join(shown, 'new.wav'),
      },
      {
        what: 'a chosen link, turned to another file',
        prepare: async (chosen) => {
          await writeFile(path.join(real, 'target.wav'), 'the earlier export');
          await symlink(path.join(real, 'target.wav'), chosen);
        },
        chosen: path.join(shown, 'link.wav'),
        swap: async (chosen) => {
          await rm(chosen);
          await symlink(victim, chosen);
        },
        written: path.join(real, 'target.wav'),
      },
    ];
    for (const c of cases) {
      await writeFile(victim, 'not yours');
      await c.prepare?.(c.chosen);
      await startCall('choose_export_path', { defaultName: 'suggested.wav', extension: 'wav', language: 'en' });
      await answerSaveDialog('Save BRV export', chooseFile(c.chosen, { replacing: Boolean(c.prepare) }));
      assert.deepEqual(await callOutcome(), { answer: true }, c.what);

      await c.swap(c.chosen);
      await startCall('write_pending_export', null);
      assert.deepEqual(await callOutcome(), { answer: null }, c.what);
      assert.equal(await readFile(victim, 'utf8'), 'not yours', c.what);
      assert.equal(await readFile(c.written, 'utf8'), exportText, c.what);
      assert.ok((await lstat(c.written)).isFile(), `${c.what}: a file, no link, at ${c.written}`);
      await rm(c.chosen);
    }
    assert.deepEqual(await readdir(outside), ['victim.wav'], 'nothing else was written outside');
  });
});
