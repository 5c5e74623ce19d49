// Answers that come after their page was reloaded, in the real host: an update check whose
// server never answers, an open save dialog and a write that waits for the rest of its
// body. The host drops each answer (and says so on standard error), lives on, and the new
// page's calls are answered. A path chosen in a save dialog stays with the page that asked:
// the new page cannot write there.
import assert from 'node:assert/strict';
import { mkdtemp, rm, stat } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';
import { pollUntil } from './harness/bounded.mjs';
import { selectedEngines } from './harness/engines.mjs';
import { startHostEngine } from './harness/host.mjs';
import { probePage } from './harness/locations.mjs';
import { pressKeys } from './harness/x11-keyboard.mjs';
import { answerSaveDialog, chooseFile } from './save-dialog.mjs';
import { makeTestAuthority, startUpdateServer } from './update-release.mjs';

const skip = !selectedEngines().includes('host') && 'late answers are the host\'s own';
const testTimeoutMs = 240_000;
// Longer than the host's own limits: 15 s for a silent server, 60 s for a missing body part.
const droppedTimeoutMs = 120_000;

let folder;
let server;
let engine;
let page;

before(async () => {
  if (skip) return;
  folder = await mkdtemp(path.join(tmpdir(), 'brv-late-answers-'));
  const authority = await makeTestAuthority(folder);
  server = await startUpdateServer(authority);
  engine = await startHostEngine({
    extraEnv: { BRV_TEST_UPDATE_ENDPOINT: server.endpoint, BRV_TEST_UPDATE_CA: authority.authorityFile },
  });
  ({ page } = await engine.open());
});

after(async () => {
  await engine?.close();
  await server?.close();
  if (folder) await rm(folder, { recursive: true, force: true });
});

// Starts a call without waiting; its outcome is parked on the window under name.
function startCall(name, command, args) {
  return page.evaluate((slot, command, args) => {
    window[slot] = null;
    window.__BRV_SHELL__.invoke(command, args).then(
      (answer) => (window[slot] = { answer }),
      (rejection) => (window[slot] = { rejection }),
    );
    return true;
  }, name, command, args);
}

function outcomeOf(name) {
  return pollUntil(() => page.evaluate((slot) => window[slot], name), { timeoutMs: droppedTimeoutMs, what: `the outcome of ${name}` });
}

// The page is replaced while the call is pending; then its answer comes and is dropped.
async function reloadAndAwaitDroppedAnswer(command, answerComes = async () => {}) {
  const line = `the answer to ${command} is dropped: the page that asked has gone`;
  const said = () => engine.output().split(line).length - 1;
  const earlier = said();
  await page.goto(probePage);
  await answerComes();
  await pollUntil(() => said() > earlier, { timeoutMs: droppedTimeoutMs, what: `"${line}" from the host` });
}

function writeFromPage() {
  return page.evaluate(() => window.__BRV_SHELL__.invoke('write_pending_export', new Uint8Array([82, 73, 70, 70])).then(
    (answer) => ({ answer }),
    (rejection) => ({ rejection }),
  ));
}

async function assertNewPageHasNoPath(file) {
  assert.deepEqual(await writeFromPage(), { rejection: 'No export path selected.' });
  await assert.rejects(stat(file), { code: 'ENOENT' }, `nothing is written to ${file}`);
}

async function assertNewPageAnswered() {
  assert.deepEqual(await page.evaluate(() => window.__BRV_SHELL__.invoke('automation_echo', { still: 'here' })), { still: 'here' });
  const digest = await page.evaluate(() => window.__BRV_SHELL__.invoke('automation_digest', new Uint8Array(0)));
  assert.deepEqual(digest, { length: 0, sha256: 'e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855' });
}

describe('late answers in the host', { skip, timeout: testTimeoutMs * 3 }, () => {
  test('an update check that times out after a reload', { timeout: testTimeoutMs }, async () => {
    await page.goto(probePage);
    server.state.stall = true;
    server.state.requests.length = 0;
    await startCall('staleCheck', 'check_for_update', { language: 'en' });
    await pollUntil(() => server.state.requests.length > 0, { timeoutMs: droppedTimeoutMs, what: 'the update request' });
    await reloadAndAwaitDroppedAnswer('check_for_update');
    server.state.stall = false;
    server.state.manifest = JSON.stringify({ version: '1.1.0', platforms: { 'linux-x86_64': { url: server.releaseUrl, signature: '' } } });
    await assertNewPageAnswered();
    await startCall('check', 'check_for_update', { language: 'en' });
    assert.deepEqual(await outcomeOf('check'), { answer: null });
  });

  test('a save dialog answered after a reload', { timeout: testTimeoutMs }, async () => {
    await page.goto(probePage);
    await startCall('staleChoice', 'choose_export_path', { defaultName: 'a.wav', extension: 'wav', language: 'en' });
    await reloadAndAwaitDroppedAnswer('choose_export_path', () => answerSaveDialog('Save BRV export', () => pressKeys('Escape')));
    await assertNewPageAnswered();
    await startCall('choice', 'choose_export_path', { defaultName: 'b.wav', extension: 'wav', language: 'de' });
    await answerSaveDialog('BRV-Export speichern', () => pressKeys('Escape'));
    assert.deepEqual(await outcomeOf('choice'), { answer: false });
  });

  test('a path chosen in a save dialog answered after a reload is not the new page\'s', { timeout: testTimeoutMs }, async () => {
    const file = path.join(folder, 'stale-choice.wav');
    await page.goto(probePage);
    await startCall('staleChoice', 'choose_export_path', { defaultName: 'a.wav', extension: 'wav', language: 'en' });
    await reloadAndAwaitDroppedAnswer('choose_export_path', () => answerSaveDialog('Save BRV export', chooseFile(file)));
    await assertNewPageHasNoPath(file);
  });

  test('a path chosen before a reload is not the new page\'s', { timeout: testTimeoutMs }, async () => {
    const file = path.join(folder, 'reloaded.wav');
    await page.goto(probePage);
    await startCall('choice', 'choose_export_path', { defaultName: 'a.wav', extension: 'wav', language: 'en' });
    await answerSaveDialog('Save BRV export', chooseFile(file));
    assert.deepEqual(await outcomeOf('choice'), { answer: true });
    await page.goto(probePage);
    await assertNewPageHasNoPath(file);
  });

  test('a write whose body stops arriving at a reload', { timeout: testTimeoutMs }, async () => {
    await page.goto(probePage);
    await startCall('path', 'choose_export_path', { defaultName: 'a.wav', extension: 'wav', language: 'en' });
    await answerSaveDialog('Save BRV export', chooseFile(path.join(folder, 'late.wav')));
    assert.deepEqual(await outcomeOf('path'), { answer: true });
    // The first of several parts, as the page bridge sends a large body; the host asks for the next.
    const first = await page.evaluate(async () => {
      const address = `brv://app/__brv_invoke/write_pending_export?call=${crypto.randomUUID()}&part=0`;
      const response = await fetch(address, { method: 'POST', body: new Uint8Array(1000) });
      return response.json();
    });
    assert.deepEqual(first, { next: true });
    await reloadAndAwaitDroppedAnswer('write_pending_export');
    await assertNewPageAnswered();
  });
});
