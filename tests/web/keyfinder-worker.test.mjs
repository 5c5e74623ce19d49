// The key cross-check worker as built by scripts/build-keyfinder-worker.sh, driven through its
// message protocol in a Node worker thread.
import assert from 'node:assert/strict';
import { existsSync } from 'node:fs';
import { after, before, test } from 'node:test';
import { fileURLToPath } from 'node:url';

import { startClassicWorker } from './support/classic-worker.mjs';

const script = fileURLToPath(new URL('../../desktop-dist/vendor/keyFinderProgressiveWorker.js', import.meta.url));
const workers = [];

before(() => {
  assert.ok(existsSync(script), `${script} is missing: run scripts/build-keyfinder-worker.sh`);
});
after(() => Promise.all(workers.map((worker) => worker.terminate())));

function start(options) {
  const worker = startClassicWorker(script, options);
  workers.push(worker);
  return worker;
}

// I–IV–V–I (i–iv–V–i) around the tonic in octave 4 over the roots two octaves down, 1.5 s a
// chord, harmonic tones; the channels mix chords and bass differently.
function progression({ tonic, minor, rate, channels }) {
  const third = minor ? 3 : 4;
  const chords = [[0, third, 7], [0, 5, 5 + third], [-1, 2, 7], [third, 7, 12]];
  const roots = [0, 5, 7, 0];
  const chordLength = Math.round(1.5 * rate);
  const upper = new Float32Array(chords.length * chordLength);
  const bass = new Float32Array(upper.length);
  const addTone = (out, start, note, amplitude) => {
    const hz = 440 * 2 ** ((note - 69) / 12);
    for (let n = 0; n < chordLength; n += 1) {
      let sample = 0;
      for (let partial = 1; partial <= 4; partial += 1) sample += Math.sin((2 * Math.PI * hz * partial * n) / rate) / partial;
      out[start + n] += amplitude * sample;
    }
  };
  chords.forEach((notes, index) => {
    for (const note of notes) addTone(upper, index * chordLength, 60 + tonic + note, 0.1);
    addTone(bass, index * chordLength, 36 + tonic + roots[index], 0.2);
  });
  if (channels === 1) return [upper.map((value, n) => value + bass[n])];
  return [upper.map((value, n) => 0.8 * value + 0.4 * bass[n]), upper.map((value, n) => 0.5 * value + 0.9 * bass[n])];
}

// The channels in interleaved blocks of five seconds, as the page feeds them.
function blocksOf(channels, rate) {
  const frames = channels[0].length;
  const blockFrames = 5 * rate;
  const blocks = [];
  for (let start = 0; start < frames; start += blockFrames) {
    const count = Math.min(blockFrames, frames - start);
    const block = new Float32Array(count * channels.length);
    for (let j = 0; j < count; j += 1) channels.forEach((channel, c) => { block[j * channels.length + c] = channel[start + j]; });
    blocks.push(block);
  }
  return blocks;
}

function postDetection(worker, channels, rate) {
  worker.post({ funcName: 'initialize', data: [rate, channels.length] });
  const blocks = blocksOf(channels, rate);
  for (const block of blocks) worker.post({ funcName: 'feedAudioData', data: [block] }, [block.buffer]);
  worker.post({ funcName: 'finalDetection', data: [] });
  return blocks.length + 2;
}

const spelled = (bytes) => String.fromCharCode(...bytes);

// The error that ends the worker, which must come before any reply beyond `answered`.
function refusal(worker, answered) {
  const unexpected = worker.replies(answered + 1).then((replies) => {
    throw new Error(`answered instead of failing: ${JSON.stringify(replies.at(-1))}`);
  });
  return Promise.race([worker.error(), unexpected]);
}

test('answers every call, once and in order, where an asynchronous WebAssembly compile would never settle', async () => {
  const worker = start({ stalledAsyncCompile: true });
  const calls = postDetection(worker, progression({ tonic: 4, minor: false, rate: 48000, channels: 2 }), 48000);
  assert.equal(calls, 4);
  // Each call is answered as it is handed over, without waiting for the runtime.
  assert.equal(await worker.repliesSoFar(), calls);
  const replies = await worker.replies(calls);
  assert.deepEqual(replies.map((reply) => reply.finalResponse), [false, false, false, true]);
  assert.deepEqual(replies.slice(0, 3).map((reply) => reply.data), [0, 0, 0]);
  assert.equal(new Set(replies.map((reply) => reply.callbackId)).size, calls);
  const key = replies[3].data;
  assert.ok(Array.isArray(key) && key.every((byte) => Number.isInteger(byte) && byte >= 0 && byte < 256));
  assert.equal(spelled(key), 'E Major');
});

const keyCases = [
  { tonic: 9, minor: true, rate: 44100, channels: 2, key: 'A Minor' },
  { tonic: 1, minor: false, rate: 22050, channels: 1, key: 'C# Major' },
  { tonic: 6, minor: true, rate: 96000, channels: 1, key: 'F# Minor' },
];
for (const { key, ...signal } of keyCases) {
  test(`names ${key} from ${signal.channels} channel(s) at ${signal.rate} Hz`, async () => {
    const worker = start();
    const replies = await worker.replies(postDetection(worker, progression(signal), signal.rate));
    assert.equal(spelled(replies.at(-1).data), key);
  });
}

test('answers Silence for silent blocks and for a stream without frames', async () => {
  const worker = start();
  const silent = await worker.replies(postDetection(worker, [new Float32Array(3 * 8000)], 8000));
  assert.equal(spelled(silent.at(-1).data), 'Silence');
  worker.post({ funcName: 'initialize', data: [44100, 2] });
  worker.post({ funcName: 'finalDetection', data: [] });
  const empty = await worker.replies(silent.length + 2);
  assert.deepEqual(empty.slice(-2).map((reply) => reply.finalResponse), [false, true]);
  assert.equal(spelled(empty.at(-1).data), 'Silence');
});

test('releases the detection with its final reply', async () => {
  const worker = start();
  const calls = postDetection(worker, progression({ tonic: 0, minor: false, rate: 8000, channels: 1 }), 8000);
  await worker.replies(calls);
  worker.post({ funcName: 'feedAudioData', data: [new Float32Array(800)] });
  assert.match((await refusal(worker, calls)).message, /^feedAudioData called without a detection; call initialize first\.$/);
});

const refusals = [
  { calls: [{ funcName: 'initialize', data: [7999, 1] }], message: /^The sample rate must be from 8000 to 96000 Hz\.$/ },
  { calls: [{ funcName: 'initialize', data: [44100, 3] }], message: /^The channel count must be 1 or 2\.$/ },
  { calls: [{ funcName: 'initialize', data: [44100.5, 2] }], message: /^initialize expects an integer sample rate/ },
  { calls: [{ funcName: 'finalDetection', data: [] }], message: /^finalDetection called without a detection/ },
  {
    calls: [{ funcName: 'initialize', data: [44100, 2] }, { funcName: 'feedAudioData', data: [[0.5, 0.5]] }],
    message: /^feedAudioData expects one Float32Array block\.$/,
  },
  { calls: [{ funcName: 'reset', data: [] }], message: /^Unknown call: reset$/ },
];
for (const { calls, message } of refusals) {
  test(`fails with its own text: ${message.source}`, async () => {
    const worker = start();
    for (const call of calls) worker.post(call);
    assert.match((await refusal(worker, calls.length - 1)).message, message);
  });
}
