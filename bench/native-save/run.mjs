// Saving a 300 MiB export through the page bridge to disk in the real host: the peak memory
// of each of the three processes (host, WebKitWebProcess, WebKitNetworkProcess) above its
// level once the Blob exists, divided by the body size, and their sum; and the time from
// the confirmed save dialog to the written file against cp (and cp + sync, since the host
// flushes the file before it renames it) of a file of the same size, in the same run.
// Also the longest WebDriver round trip while the bytes stream, which passes the host's
// event loop: it stays short when that loop is free.
//   BRV_HOST_BINARY=build/test/brelvane xvfb-run -a -s "-screen 0 1920x1080x24" node bench/native-save/run.mjs
import { execFileSync } from 'node:child_process';
import { mkdtemp, rm, stat } from 'node:fs/promises';
import os from 'node:os';
import path from 'node:path';
import { performance } from 'node:perf_hooks';
import { pollUntil } from '../../tests/e2e/harness/bounded.mjs';
import { startHostEngine } from '../../tests/e2e/harness/host.mjs';
import { useSystemLanguage } from '../../tests/e2e/harness/system-language.mjs';
import { focus, pressKeys, typeText, visibleWindowTitled } from '../../tests/e2e/harness/x11-keyboard.mjs';
import { peakKiB, processKinds, residentKiB, resetPeaks, webKitProcessesOf } from './process-memory.mjs';

const bodyBytes = 300 * 1024 * 1024;
const sampleMs = 5;

const median = (values) => [...values].sort((a, b) => a - b)[values.length >> 1];

function timed(run) {
  const start = performance.now();
  run();
  return performance.now() - start;
}

useSystemLanguage('en-US');
const folder = await mkdtemp(path.join(os.tmpdir(), 'brv-native-save-bench-'));
const engine = await startHostEngine();
try {
  const { page } = await engine.open();
  const pids = await webKitProcessesOf(page.hostPid);
  await page.goto('index.html');
  await pollUntil(() => page.evaluate(() => document.readyState === 'complete'), { timeoutMs: 30_000, what: 'the page to load' });
  // The Blob is made of one reused 1 MiB part, so that no 300 MiB array is left for the
  // collector during the save; reading one byte of it makes sure the network process, which
  // keeps the Blob's bytes, holds them before the level is taken.
  await page.evaluate(async (size) => {
    const part = new Uint8Array(1 << 20);
    for (let i = 0; i < part.length; i += 4096) part[i] = i >>> 12;
    const blob = new Blob(Array.from({ length: size / part.length }, () => part), { type: 'application/zip' });
    await blob.slice(0, 1).arrayBuffer();
    window.__benchUrl = URL.createObjectURL(blob);
    return true;
  }, bodyBytes);

  const idleSamples = [];
  for (let i = 0; i < 20; i += 1) {
    idleSamples.push(await residentKiB(pids));
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
  const idleKiB = Object.fromEntries(processKinds.map((kind) => [kind, median(idleSamples.map((sample) => sample[kind]))]));

  // Peaks count from the click on, since a save may read the Blob before its dialog opens.
  const peakReset = await resetPeaks(pids);
  const sampledPeakKiB = await residentKiB(pids);
  let sampledSumPeakKiB = 0;
  let sampling = true;
  const sampler = (async () => {
    while (sampling) {
      const sample = await residentKiB(pids);
      for (const kind of processKinds) sampledPeakKiB[kind] = Math.max(sampledPeakKiB[kind], sample[kind]);
      sampledSumPeakKiB = Math.max(sampledSumPeakKiB, processKinds.reduce((sum, kind) => sum + sample[kind] - idleKiB[kind], 0));
      await new Promise((resolve) => setTimeout(resolve, sampleMs));
    }
  })();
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
  const kernelPeakKiB = peakReset ? await peakKiB(pids) : {};
  const peaksKiB = Object.fromEntries(processKinds.map((kind) => [kind, Math.max(sampledPeakKiB[kind], kernelPeakKiB[kind] ?? 0)]));

  const copy = path.join(folder, 'copied.zip');
  const cpMs = timed(() => execFileSync('cp', [target, copy]));
  await rm(copy);
  const cpSyncMs = timed(() => execFileSync('sh', ['-c', `cp "$0" "$1" && sync "$1"`, target, copy]));

  const mib = (kib) => `${(kib / 1024).toFixed(0)} MiB`;
  const ofBody = (kib) => ((kib * 1024) / bodyBytes).toFixed(2);
  console.log(`toast: ${toast}; file: ${written} of ${bodyBytes} bytes`);
  console.log(`peaks from ${peakReset ? 'the kernel peak marks and' : 'only'} ${sampleMs} ms samples; level once the Blob exists → peak (peak above that level ÷ body size):`);
  for (const kind of processKinds) {
    console.log(`  ${kind.padEnd(20)} ${mib(idleKiB[kind])} → ${mib(peaksKiB[kind])} (${ofBody(peaksKiB[kind] - idleKiB[kind])})`);
  }
  const summedKiB = processKinds.reduce((sum, kind) => sum + peaksKiB[kind] - idleKiB[kind], 0);
  console.log(`the three peaks above their levels together ÷ body size: ${ofBody(summedKiB)} (largest sampled sum at one moment: ${ofBody(sampledSumPeakKiB)})`);
  console.log(`save (dialog confirmed → written) ${saveMs.toFixed(0)} ms; cp ${cpMs.toFixed(0)} ms; cp + sync ${cpSyncMs.toFixed(0)} ms`);
  console.log(`save ÷ cp: ${(saveMs / cpMs).toFixed(2)}; save ÷ (cp + sync): ${(saveMs / cpSyncMs).toFixed(2)}`);
  console.log(`longest WebDriver round trip during the save: ${longestRoundTripMs.toFixed(0)} ms`);
} finally {
  await engine.close();
  await rm(folder, { recursive: true, force: true });
}
