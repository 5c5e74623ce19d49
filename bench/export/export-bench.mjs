// Export speed, as ratios against baselines measured in the same run (one run, not in CI):
//   node bench/export/export-bench.mjs
// 1. encodeWav of a 5-minute stereo 48 kHz track, with and without headroom, against
//    allocating and filling the same number of output bytes with Uint8Array.prototype.set.
// 2. A 12-track session archive through the export worker against the sum of its encodes.
// Each figure is the median of several rounds. Results also go to bench/results/export.json.
import { mkdir, writeFile } from 'node:fs/promises';
import { encodeWav, wavExportMetadata } from '../../desktop-dist/audio.js';
import { exportItem } from '../../tests/web/support/export-items.mjs';
import { runExportWorker } from '../../tests/web/support/export-worker-thread.mjs';

const RATE = 48000;
const ROUNDS = 7;
const SESSION_ROUNDS = 3;
const MB = 1e6;

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
}

async function elapsedMs(fn) {
  const begin = process.hrtime.bigint();
  await fn();
  return Number(process.hrtime.bigint() - begin) / 1e6;
}

// Runs the contenders in turn within each round, so that a change in the machine's load
// falls on all of them alike; answers the median milliseconds of each.
async function interleaved(contenders, rounds) {
  const times = Object.fromEntries(Object.keys(contenders).map((name) => [name, []]));
  for (const fn of Object.values(contenders)) await fn(); // warm-up: compiled code, touched pages
  for (let round = 0; round < rounds; round++) {
    for (const [name, fn] of Object.entries(contenders)) times[name].push(await elapsedMs(fn));
  }
  return Object.fromEntries(Object.entries(times).map(([name, values]) => [name, median(values)]));
}

const megabytesPerSecond = (bytes, ms) => bytes / MB / (ms / 1000);
const line = (label, bytes, ms, baselineMs) =>
  console.log(`${label.padEnd(34)} ${ms.toFixed(1).padStart(8)} ms  ${megabytesPerSecond(bytes, ms).toFixed(0).padStart(6)} MB/s  ratio ${(ms / baselineMs).toFixed(2)}`);

function metadataFor(item) {
  return wavExportMetadata('universal', {
    bpm: item.bpm,
    key: item.key,
    totalSamples: item.channels[0].length,
    start: item.start,
    rate: item.rate,
    name: item.sourceName,
  });
}

async function singleTrack() {
  const item = exportItem('Five minutes.wav', { rate: RATE, frames: 5 * 60 * RATE, start: 480 });
  const metadata = metadataFor(item);
  const outputBytes = encodeWav(item.channels, RATE, item.start, 0, metadata).length;
  const source = new Uint8Array(outputBytes).fill(0x5a);
  const { copyMs, plainMs, headroomMs } = await interleaved(
    {
      copyMs: () => new Uint8Array(outputBytes).set(source),
      plainMs: () => encodeWav(item.channels, RATE, item.start, 0, metadata),
      headroomMs: () => encodeWav(item.channels, RATE, item.start, -6, metadata),
    },
    ROUNDS,
  );
  console.log(`encodeWav, 5 min stereo 48 kHz: ${(outputBytes / MB).toFixed(1)} MB of WAV`);
  line('copy (allocate + set), baseline', outputBytes, copyMs, copyMs);
  line('encodeWav, headroom 0', outputBytes, plainMs, copyMs);
  line('encodeWav, headroom -6', outputBytes, headroomMs, copyMs);
  return { outputBytes, copyMs, plainMs, headroomMs };
}

async function session() {
  // 12 one-minute stereo tracks: 276 MB of float samples, inside the session's memory budget.
  const items = Array.from({ length: 12 }, (_, i) => exportItem(`Track ${i + 1}.wav`, { rate: RATE, frames: 60 * RATE + i * 997, bpm: 90 + i }));
  const encodeAll = () => items.reduce((sum, item) => sum + encodeWav(item.channels, RATE, 0, -6, metadataFor(item)).length, 0);
  const wavBytes = encodeAll();
  const request = { items, profile: 'universal', headroomDb: -6 };
  // The worker gets its own copy of the samples, as from the page's postMessage; its
  // single-WAV run encodes every item as well, so it shows that copy and the encodes
  // without the archive.
  const { encodeMs, withoutArchiveMs, archiveMs } = await interleaved(
    {
      encodeMs: encodeAll,
      withoutArchiveMs: () => runExportWorker({ ...request, zip: false }),
      archiveMs: () => runExportWorker({ ...request, zip: true }),
    },
    SESSION_ROUNDS,
  );
  console.log(`\nsession of 12 one-minute stereo tracks: ${(wavBytes / MB).toFixed(1)} MB of WAV`);
  line('sum of 12 encodes, baseline', wavBytes, encodeMs, encodeMs);
  line('worker, 12 encodes, no archive', wavBytes, withoutArchiveMs, encodeMs);
  line('worker, session ZIP', wavBytes, archiveMs, encodeMs);
  return { wavBytes, encodeMs, withoutArchiveMs, archiveMs };
}

const results = { node: process.version, single: await singleTrack(), session: await session() };
await mkdir(new URL('../results/', import.meta.url), { recursive: true });
await writeFile(new URL('../results/export.json', import.meta.url), JSON.stringify(results, null, 2));
