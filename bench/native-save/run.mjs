// Saving a 300 MiB export through the page bridge to disk in the real host: the host
// process's peak memory above its idle level, divided by the body size, and the time from
// the confirmed save dialog to the written file against cp (and cp + sync, since the host
// flushes the file before it renames it) of a file of the same size, in the same run.
// Also the longest WebDriver round trip while the bytes stream, which passes the host's
// event loop: it stays short when that loop is free.
//   BRV_HOST_BINARY=build/test/brelvane xvfb-run -a -s "-screen 0 1920x1080x24" node bench/native-save/run.mjs
import { execFileSync } from 'node:child_process';
import { readFile, mkdtemp, rm, stat, writeFile } from 'node:fs/promises';
import os from 'node:os';
import path from 'node:path';
import { performance } from 'node:perf_hooks';
import { pollUntil } from '../../tests/e2e/harness/bounded.mjs';
import { startHostEngine } from '../../tests/e2e/harness/host.mjs';
import { focus, pressKeys, typeText, visibleWindowTitled } from '../../tests/e2e/harness/x11-keyboard.mjs';

const bodyBytes = 300 * 1024 * 1024;
const sampleMs = 5;

async function statusKiB(pid, field) {
  const status = await readFile(`/proc/${pid}/status`, 'utf8');
  return Number(new RegExp(`^${field}:\\s+(\\d+) kB`, 'm').exec(status)[1]);
}

// Resets the kernel's peak-RSS mark (root or the process's owner may); false where refused.
async function resetPeak(pid) {
  try {
    await writeFile(`/proc/${pid}/clear_refs`, '5');
    return true;
  } catch {
    return false;
  }
}

const median = (values) => [...values].sort((a, b) => a - b)[values.length >> 1];

function timed(run) {
  const start = performance.now();
  run();
  return performance.now() - start;
}

const folder = await mkdtemp(path.join(os.tmpdir(), 'brv-native-save-bench-'));
const engine = await startHostEngine();
try {
  const { page } = await engine.open();
  const pid = page.hostPid;
  await page.goto('index.html');
  await pollUntil(() => page.evaluate(() => document.readyState === 'complete'), { timeoutMs: 30_000, what: 'the page to load' });
  await page.evaluate((size) => {
    const bytes = new Uint8Array(size);
    for (let i = 0; i < size; i += 4096) bytes[i] = i >>> 12;
    window.__benchUrl = URL.createObjectURL(new Blob([bytes], { type: 'application/zip' }));
    return true;
  }, bodyBytes);

  const idleSamples = [];
  for (let i = 0; i < 20; i += 1) {
    idleSamples.push(await statusKiB(pid, 'VmRSS'));
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
  const idleKiB = median(idleSamples);

  await page.evaluate(() => {
    const anchor = document.createElement('a');
    anchor.href = window.__benchUrl;
    anchor.download = 'BRV-Session.zip';
    window.__benchEnded = false;
    Promise.resolve(anchor.click()).then(() => (window.__benchEnded = true));
    return true;
  });
  const dialog = await visibleWindowTitled('Save BRV export', 120_000);
  const target = path.join(folder, 'saved.zip');
  await focus(dialog);
  await pressKeys('ctrl+a');
  await typeText(target);
  const peakReset = await resetPeak(pid);
  let sampledPeakKiB = await statusKiB(pid, 'VmRSS');
  let sampling = true;
  const sampler = (async () => {
    while (sampling) {
      sampledPeakKiB = Math.max(sampledPeakKiB, await statusKiB(pid, 'VmRSS'));
      await new Promise((resolve) => setTimeout(resolve, sampleMs));
    }
  })();
  const start = performance.now();
  await pressKeys('Return');
  let longestRoundTripMs = 0;
  while (!(await (async () => {
    const asked = performance.now();
    const ended = await page.evaluate(() => window.__benchEnded);
    longestRoundTripMs = Math.max(longestRoundTripMs, performance.now() - asked);
    return ended;
  })()));
  const saveMs = performance.now() - start;
  sampling = false;
  await sampler;
  const toast = await page.evaluate(() => document.getElementById('toast').textContent);
  const written = (await stat(target)).size;
  const peakKiB = Math.max(sampledPeakKiB, peakReset ? await statusKiB(pid, 'VmHWM') : 0);

  const copy = path.join(folder, 'copied.zip');
  const cpMs = timed(() => execFileSync('cp', [target, copy]));
  await rm(copy);
  const cpSyncMs = timed(() => execFileSync('sh', ['-c', `cp "$0" "$1" && sync "$1"`, target, copy]));

  const aboveIdle = (peakKiB - idleKiB) * 1024;
  console.log(`toast: ${toast}; file: ${written} of ${bodyBytes} bytes`);
  console.log(`host idle RSS ${(idleKiB / 1024).toFixed(1)} MiB, peak ${(peakKiB / 1024).toFixed(1)} MiB (${peakReset ? 'kernel peak mark and' : 'only'} ${sampleMs} ms samples)`);
  console.log(`peak above idle ÷ body size: ${(aboveIdle / bodyBytes).toFixed(3)}`);
  console.log(`save (dialog confirmed → written) ${saveMs.toFixed(0)} ms; cp ${cpMs.toFixed(0)} ms; cp + sync ${cpSyncMs.toFixed(0)} ms`);
  console.log(`save ÷ cp: ${(saveMs / cpMs).toFixed(2)}; save ÷ (cp + sync): ${(saveMs / cpSyncMs).toFixed(2)}`);
  console.log(`longest WebDriver round trip during the save: ${longestRoundTripMs.toFixed(0)} ms`);
} finally {
  await engine.close();
  await rm(folder, { recursive: true, force: true });
}
