// One signal, one analysis. The beat tracker adds noise to frames of digital silence and seeds
// it from the clock; the built section worker runs the beat task on such a signal at different
// times of its clock and must answer alike.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import path from 'node:path';
import { test } from 'node:test';
import { sectionWorkerFile } from '../../scripts/front-end/analysis-worker.mjs';
import { frontEndDir } from '../../scripts/front-end/paths.mjs';
import { fileVersion } from '../../scripts/front-end/version-stamps.mjs';
import { clickTrackWithChords } from './support/analysis-signals.mjs';
import { BuiltWorker } from './support/built-worker.mjs';

const RATE = 44100;
const SECOND = 1000;
const address = `analyze-section-worker.js?v=${fileVersion(sectionWorkerFile)}`;
const library = new WebAssembly.Module(readFileSync(path.join(frontEndDir, 'vendor/essentia-wasm.wasm')));

// A second of digital silence, then 8 s of clicks at 120 BPM over chords.
function silenceThenMusic() {
  const music = clickTrackWithChords({ seconds: 8, bpm: 120, tonic: 9, mode: 'Major' });
  const audio = new Float32Array(RATE + music.length);
  audio.set(music, RATE);
  return audio;
}

const audio = silenceThenMusic();
const task = { kind: 'beat', section: { start: 0, end: audio.length }, index: 0 };

// A section worker whose clock reads `clock.ms`.
function sectionWorker(clock) {
  return new BuiltWorker(address, [], { now: () => clock.ms });
}

// The worker's outcome of the beat task on the whole signal.
function beatOutcome(worker) {
  return new Promise((resolve, reject) => {
    worker.onmessage = ({ data }) => (data.type === 'outcome' ? resolve({ worker, outcome: data.outcome }) : reject(new Error(data.message)));
    const samples = audio.slice();
    worker.postMessage({ library, task, samples }, [samples.buffer]);
  });
}

// Each case runs the task twice, the clock moved on in between; without a fixed clock in the
// library each pair differs (the tempo moves by 0.17 BPM and the ticks with it).
test('the beat task on a signal with digital silence gives the same outcome at any time', async () => {
  const start = Date.UTC(2026, 0, 1, 12);
  const cases = [
    { name: 'fresh workers a second apart', later: SECOND, sameWorker: false },
    { name: 'one worker, its clock five seconds on', later: 5 * SECOND, sameWorker: true },
  ];
  for (const { name, later, sameWorker } of cases) {
    const clock = { ms: start };
    const first = await beatOutcome(sectionWorker(clock));
    const worker = sameWorker ? first.worker : sectionWorker(clock);
    clock.ms += later;
    const second = await beatOutcome(worker);
    assert.ok(first.outcome.estimate.bpm > 0, `${name}: the beat tracker found a tempo`);
    assert.deepEqual(second.outcome, first.outcome, name);
  }
});
