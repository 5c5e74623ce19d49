// Sample 0 detection over a track without sustained signal, the case that reads every
// sample: 20 minutes of 96 kHz stereo digital silence, against a plain loop that only
// reads every sample once (one run, not in CI):
//   node bench/intake/detect-start-bench.mjs
// Each figure is the median of several rounds, the contenders interleaved within each
// round. Results also go to bench/results/intake.json.
import { mkdir, writeFile } from 'node:fs/promises';
import { detectStart } from '../../desktop-dist/audio.js';

const RATE = 96000;
const FRAMES = 20 * 60 * RATE;
const ROUNDS = 7;

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
}

function elapsedMs(fn) {
  const begin = process.hrtime.bigint();
  const result = fn();
  return { ms: Number(process.hrtime.bigint() - begin) / 1e6, result };
}

// The least work over the same samples: each value read once, added up so that the reads
// cannot be dropped.
function readEverySample(channels) {
  let sum = 0;
  for (const channel of channels) {
    for (let i = 0; i < channel.length; i++) sum += channel[i];
  }
  return sum;
}

const channels = [new Float32Array(FRAMES), new Float32Array(FRAMES)];
const contenders = {
  detectStart: () => detectStart(channels, RATE, -60),
  baseline: () => readEverySample(channels),
};

const times = { detectStart: [], baseline: [] };
for (const fn of Object.values(contenders)) fn(); // warm-up: compiled code, touched pages
for (let round = 0; round < ROUNDS; round++) {
  for (const [name, fn] of Object.entries(contenders)) {
    const { ms, result } = elapsedMs(fn);
    if (name === 'detectStart' && !(result.silent && result.sample === 0)) throw new Error('silence was not detected as silent');
    times[name].push(ms);
  }
}
const detectMs = median(times.detectStart);
const baselineMs = median(times.baseline);
const ratio = detectMs / baselineMs;
console.log(`${FRAMES} frames × 2 channels of silence at ${RATE} Hz, median of ${ROUNDS} rounds`);
console.log(`detectStart        ${detectMs.toFixed(1).padStart(8)} ms`);
console.log(`read every sample  ${baselineMs.toFixed(1).padStart(8)} ms`);
console.log(`ratio ${ratio.toFixed(2)}`);

const results = new URL('../results/', import.meta.url);
await mkdir(results, { recursive: true });
await writeFile(
  new URL('intake.json', results),
  `${JSON.stringify({ frames: FRAMES, rate: RATE, channels: 2, rounds: ROUNDS, detectStartMs: detectMs, baselineMs, ratio, node: process.version }, null, 2)}\n`,
);
