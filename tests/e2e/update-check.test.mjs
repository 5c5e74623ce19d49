// The update check in the real host: a local HTTPS server on 127.0.0.1 with a certificate
// from a test CA, releases signed with minisign at test time, the GTK prompt and the notice
// of a failed install answered with the keyboard, and an accepted update installed into a
// copy of the program, which restarts.
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { randomUUID } from 'node:crypto';
import { chmod, copyFile, mkdtemp, readdir, readFile, rm, stat, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';
import { promisify } from 'node:util';
import { pollUntil } from './harness/bounded.mjs';
import { selectedEngines } from './harness/engines.mjs';
import { startHostEngine } from './harness/host.mjs';
import { hostBinary, probePage } from './harness/locations.mjs';
import { transientFor, windowGone } from './harness/x11-keyboard.mjs';
import { mainWindowOf } from './harness/x11-pointer.mjs';
import { windowsOf } from './harness/x11-windows.mjs';
import { makeSigningKey, makeTestAuthority, startUpdateServer } from './update-release.mjs';

const run = promisify(execFile);
const skip = !selectedEngines().includes('host') && 'the update check runs in the host only';
const testTimeoutMs = 240_000;
const dialogTimeoutMs = 20_000;
// Longer than the host's own limit for a server that stops sending.
const answerTimeoutMs = 60_000;

let folder;
let authority;
let trusted;
let other;
let server;
let release;

const manifest = (version, signature, url = server.releaseUrl) =>
  JSON.stringify({ version, notes: 'test release', platforms: { 'linux-x86_64': { url, signature } } });

before(async () => {
  if (skip) return;
  folder = await mkdtemp(path.join(tmpdir(), 'brv-update-e2e-'));
  authority = await makeTestAuthority(folder);
  trusted = await makeSigningKey(folder, 'trusted');
  other = await makeSigningKey(folder, 'other');
  server = await startUpdateServer(authority);
  // The release is the test build itself with a marker behind it, so that the installed file
  // is recognisably the one served.
  const bytes = Buffer.concat([await readFile(hostBinary), Buffer.from(`\nbrv test release ${randomUUID()}\n`)]);
  const file = path.join(folder, 'release');
  await writeFile(file, bytes);
  release = { bytes, signature: await trusted.sign(file), otherSignature: await other.sign(file) };
});

after(async () => {
  await server?.close();
  if (folder) await rm(folder, { recursive: true, force: true });
});

// Runs use with a fresh copy of the test build, started by the driver with the test
// settings that point its updater at the local server.
async function withHostCopy(settings, use) {
  const appFolder = await mkdtemp(path.join(folder, 'app-'));
  const program = path.join(appFolder, 'brelvane');
  await copyFile(hostBinary, program);
  await chmod(program, 0o755);
  const engine = await startHostEngine({ binary: program, extraEnv: settings });
  try {
    const { page } = await engine.open();
    await page.goto(probePage);
    await use({ page, program, appFolder });
  } catch (error) {
    error.message += `\n--- driver and host output ---\n${engine.output()}`;
    throw error;
  } finally {
    await engine.close();
  }
}

const testSettings = () => ({
  BRV_TEST_UPDATE_ENDPOINT: server.endpoint,
  BRV_TEST_UPDATE_PUBKEY: trusted.configuredKey,
  BRV_TEST_UPDATE_CA: authority.authorityFile,
});

// Starts the call without waiting: an accepted update never answers.
function startCheck(page, language) {
  return page.evaluate((tag) => {
    window.updateOutcome = null;
    window.__BRV_SHELL__.invoke('check_for_update', { language: tag }).then(
      (answer) => (window.updateOutcome = { answer }),
      (rejection) => (window.updateOutcome = { rejection }),
    );
    return true;
  }, language);
}

function outcomeOf(page) {
  return pollUntil(() => page.evaluate(() => window.updateOutcome), { timeoutMs: answerTimeoutMs, what: 'the answer of check_for_update' });
}

async function check(page, language) {
  await startCheck(page, language);
  return outcomeOf(page);
}

async function xdotool(args) {
  const { stdout } = await run('xdotool', args, { timeout: 10_000 });
  return stdout.trim();
}

const promptTitle = { de: 'Update verfügbar', en: 'Update available' };
const failureTitle = { de: 'Update konnte nicht installiert werden', en: 'Update could not be installed' };
const dialogTitles = `^(${[...Object.values(promptTitle), ...Object.values(failureTitle)].join('|')})$`;

// The host's visible update dialogs: prompts and failure notices. (xdotool's --pid filter
// does not combine with --name.)
async function dialogsOf(pid) {
  let found;
  try {
    found = (await xdotool(['search', '--onlyvisible', '--name', dialogTitles])).split('\n');
  } catch (error) {
    if (error.code === 1) return [];
    throw error;
  }
  const owners = await Promise.all(found.map((id) => xdotool(['getwindowpid', id])));
  const ids = found.filter((_, index) => Number(owners[index]) === pid);
  return Promise.all(ids.map(async (id) => ({ id, title: await xdotool(['getwindowname', id]) })));
}

// The host's one visible dialog titled title, once it is there.
async function dialogOf(pid, title) {
  const shown = await pollUntil(async () => {
    const titled = (await dialogsOf(pid)).filter((dialog) => dialog.title === title);
    return titled.length ? titled : null;
  }, { timeoutMs: dialogTimeoutMs, what: `the dialog "${title}"` });
  assert.equal(shown.length, 1, `more than one dialog "${title}"`);
  return shown[0].id;
}

// Return chooses the prompt's default button, OK; Escape closes it without a choice.
async function press(windowId, key) {
  await xdotool(['windowfocus', '--sync', windowId]);
  await xdotool(['key', '--clearmodifiers', key]);
}

async function assertPageUsable(page) {
  const echoed = await page.evaluate(() => window.__BRV_SHELL__.invoke('automation_echo', { still: 'here' }));
  assert.deepEqual(echoed, { still: 'here' });
}

async function assertProgramUnchanged(program, appFolder) {
  assert.ok((await readFile(program)).equals(await readFile(hostBinary)), 'the program file changed');
  assert.deepEqual(await readdir(appFolder), ['brelvane']);
}

describe('update check in the host', { skip, timeout: testTimeoutMs * 3 }, () => {
  test('bad manifests, a stalled server and refused releases end in their texts; accepting a signed release installs it and restarts', { timeout: testTimeoutMs * 2 }, async () => {
    await withHostCopy(testSettings(), async ({ page, program, appFolder }) => {
      const pid = page.hostPid;
      const { state } = server;

      const noOffer = [
        { manifest: '<html>busy</html>', language: 'de', outcome: { rejection: 'Update-Prüfung fehlgeschlagen: the release manifest is not JSON' } },
        { manifest: '{"version":"9.0.0"}', language: 'en', outcome: { rejection: 'Update check failed: the release manifest has no "platforms" object' } },
        {
          manifest: 'x'.repeat(2 * 1024 * 1024),
          language: 'en',
          outcome: { rejection: `Update check failed: the server sent more than 1048576 bytes for ${server.endpoint}` },
        },
        { manifest: manifest('1.1.0', release.signature), language: 'en', outcome: { answer: null } },
        { manifest: manifest('1.0.9', release.signature), language: 'de', outcome: { answer: null } },
      ];
      for (const { manifest: text, language, outcome } of noOffer) {
        state.manifest = text;
        assert.deepEqual(await check(page, language), outcome, text);
        assert.deepEqual(await dialogsOf(pid), [], `a dialog for ${text}`);
      }

      state.stall = true;
      const stalled = await check(page, 'en');
      state.stall = false;
      assert.match(stalled.rejection, /^Update check failed: .*timed out/i);
      await assertPageUsable(page);

      // Releases that reach the prompt and are refused after the download: the page gets the
      // failure, and the user who accepted sees it over the window in the page's language.
      const refused = [
        { name: 'another key', language: 'en', signature: release.otherSignature, bytes: release.bytes, text: /^Update could not be installed: the release was signed with another key/ },
        { name: 'tampered file', language: 'de', signature: release.signature, bytes: Buffer.concat([release.bytes, Buffer.from('!')]), text: /^Update konnte nicht installiert werden: the release file does not match its signature$/ },
        { name: 'tampered comment', language: 'de', signature: release.signature.replace('timestamp:1', 'timestamp:2'), bytes: release.bytes, text: /trusted comment does not match its global signature$/ },
        { name: 'redirect to HTTP', language: 'de', signature: release.signature, bytes: release.bytes, url: server.redirectUrl, text: /^Update konnte nicht installiert werden: the server redirected to an address that is not HTTPS$/ },
        { name: 'unsigned', language: 'de', signature: '', bytes: release.bytes, text: /^Update konnte nicht installiert werden: the release signature is not a minisign signature$/ },
      ];
      const window = await mainWindowOf(pid);
      for (const { name, language, signature, bytes, url, text } of refused) {
        state.manifest = manifest('1.2.0', signature, url);
        state.release = bytes;
        await startCheck(page, language);
        await press(await dialogOf(pid, promptTitle[language]), 'Return');
        const { rejection } = await outcomeOf(page);
        assert.match(rejection, text, name);
        const notice = await dialogOf(pid, failureTitle[language]);
        assert.equal(await transientFor(notice), Number(window), `the notice of ${name} is not over the window`);
        await assertProgramUnchanged(program, appFolder);
        await press(notice, 'Return');
        await windowGone(notice);
      }

      // Closing the prompt declines: null, nothing downloaded.
      state.manifest = manifest('1.2.0', release.signature);
      state.release = release.bytes;
      state.requests.length = 0;
      await startCheck(page, 'en');
      const prompt = await dialogOf(pid, promptTitle.en);
      await assertPageUsable(page); // the open prompt blocks neither the window nor other calls
      await press(prompt, 'Escape');
      assert.deepEqual(await outcomeOf(page), { answer: null });
      assert.deepEqual(await dialogsOf(pid), [], 'a declined update shows no notice');
      assert.deepEqual(state.requests, ['/brv/downloads/latest.json']);
      await assertProgramUnchanged(program, appFolder);
      await assertPageUsable(page);

      // Accepted: the signed release replaces the program, which starts again with its arguments.
      const argumentsBefore = await readFile(`/proc/${pid}/cmdline`);
      await startCheck(page, 'de');
      await press(await dialogOf(pid, promptTitle.de), 'Return');
      // The rename swaps in the release's file in one step; then the process runs that file.
      // While the process execs, /proc/<pid>/exe names no file for a moment.
      const runningInstalledFile = async () => {
        const installed = await stat(program);
        const running = await stat(`/proc/${pid}/exe`).catch((error) => (error.code === 'ENOENT' ? null : Promise.reject(error)));
        return installed.size === release.bytes.length && running?.ino === installed.ino;
      };
      await pollUntil(runningInstalledFile, { timeoutMs: answerTimeoutMs, what: 'the host running the installed program' });
      assert.ok((await readFile(program)).equals(release.bytes), 'the installed program is not the release');
      assert.deepEqual(await readdir(appFolder), ['brelvane']);
      assert.ok((await readFile(`/proc/${pid}/cmdline`)).equals(argumentsBefore), 'restarted with other arguments');
      await pollUntil(async () => (await windowsOf(pid)).some((window) => window.title === 'Brelvane' && window.mapState === 'IsViewable'), {
        timeoutMs: dialogTimeoutMs,
        what: 'the window of the restarted program',
      });
    });
  });

  test('an HTTP endpoint is refused before any request', { timeout: testTimeoutMs }, async () => {
    const endpoint = server.endpoint.replace('https:', 'http:');
    await withHostCopy({ ...testSettings(), BRV_TEST_UPDATE_ENDPOINT: endpoint }, async ({ page }) => {
      server.state.requests.length = 0;
      assert.deepEqual(await check(page, 'en'), { rejection: `Update check could not be started: only HTTPS addresses are allowed, not ${endpoint}` });
      assert.deepEqual(server.state.requests, []);
      await assertPageUsable(page);
    });
  });

  test('a server whose certificate the program does not trust is refused', { timeout: testTimeoutMs }, async () => {
    const { BRV_TEST_UPDATE_CA, ...untrusting } = testSettings();
    await withHostCopy(untrusting, async ({ page }) => {
      server.state.manifest = manifest('1.2.0', release.signature);
      const { rejection } = await check(page, 'de');
      assert.match(rejection, /^Update-Prüfung fehlgeschlagen: .*(TLS|certificate)/i);
      assert.deepEqual(await dialogsOf(page.hostPid), []);
    });
  });
});
