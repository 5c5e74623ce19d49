// A save cut off by killing the host while it writes: the file that was at the chosen path
// keeps its bytes and nothing else is left in its folder. Host only: Chromium has no save
// dialog.
import assert from 'node:assert/strict';
import { randomBytes } from 'node:crypto';
import { mkdtemp, readdir, readFile, readlink, rm, stat, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';
import { pollUntil } from './harness/bounded.mjs';
import { selectedEngines } from './harness/engines.mjs';
import { startHostEngine } from './harness/host.mjs';
import { probePage } from './harness/locations.mjs';
import { answerSaveDialog, chooseFile } from './save-dialog.mjs';

const skip = !selectedEngines().includes('host') && 'host not in BRV_ENGINES';
const testTimeoutMs = 240_000;
const bodyBytes = 256 * 1024 * 1024;
// Written before the kill, so that the host is well inside the body when it dies.
const writtenBeforeKill = 32 * 1024 * 1024;

// The size of the file the host writes in folder, other than the target, through its open
// descriptors (an unnamed file shows there as "<folder>/#<inode> (deleted)"); null while there is none.
async function sizeBeingWritten(pid, folder, target) {
  const fds = `/proc/${pid}/fd`;
  for (const fd of await readdir(fds)) {
    const file = await readlink(path.join(fds, fd)).catch(() => '');
    if (path.dirname(file) !== folder || file === target) continue;
    const written = await stat(path.join(fds, fd)).catch(() => null);
    if (written) return written.size;
  }
  return null;
}

// Ended, also while its parent has not reaped it yet.
async function ended(pid) {
  const status = await readFile(`/proc/${pid}/stat`, 'utf8').catch(() => null);
  return status === null || status.slice(status.lastIndexOf(')') + 2).startsWith('Z');
}

describe('a save cut off', { skip, timeout: testTimeoutMs }, () => {
  let folder;
  let engine;

  before(async () => {
    folder = await mkdtemp(path.join(tmpdir(), 'brv-save-cut-off-'));
  });

  after(async () => {
    await engine?.close();
    if (folder) await rm(folder, { recursive: true, force: true });
  });

  test('a host killed while it writes leaves the earlier file as it was and nothing beside it', { timeout: testTimeoutMs }, async () => {
    const target = path.join(folder, 'BRV-Session.zip');
    const earlier = randomBytes(64 * 1024);
    await writeFile(target, earlier);
    engine = await startHostEngine();
    const { page } = await engine.open();
    await page.goto(probePage);

    const choice = page.evaluate(() => window.__BRV_SHELL__.invoke('choose_export_path', { defaultName: 'BRV-Session.zip', extension: 'zip', language: 'en' }));
    await answerSaveDialog('Save BRV export', chooseFile(target, { replacing: true }));
    assert.equal(await choice, true);

    // The body is one reused 1 MiB part, as an export's Blob: the page bridge streams it in parts.
    await page.evaluate((size) => {
      const part = new Uint8Array(1 << 20).fill(7);
      const body = new Blob(Array.from({ length: size / part.length }, () => part));
      window.__BRV_SHELL__.invoke('write_pending_export', body);
      return true;
    }, bodyBytes);
    const pid = page.hostPid;
    const written = await pollUntil(async () => {
      const size = await sizeBeingWritten(pid, folder, target);
      return size >= writtenBeforeKill && size;
    }, { timeoutMs: 120_000, intervalMs: 20, what: `the host to write ${writtenBeforeKill} bytes beside ${target}` });
    process.kill(pid, 'SIGKILL');
    await pollUntil(() => ended(pid), { timeoutMs: 30_000, what: 'the killed host to end' });

    assert.ok(written < bodyBytes, `killed after ${written} of ${bodyBytes} bytes`);
    assert.ok((await readFile(target)).equals(earlier), 'the earlier file keeps its bytes');
    assert.deepEqual(await readdir(folder), [path.basename(target)], 'nothing else is left in the folder');
  });
});
