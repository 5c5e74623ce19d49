// The two worker clients against fake workers: the messages they send and take, how each
// job ends (answer, failure, time limit) and that it ends once.
import assert from 'node:assert/strict';
import { afterEach, beforeEach, test } from 'node:test';
import {
  ANALYSIS_START_MESSAGE,
  ANALYSIS_TIMEOUT_MESSAGE,
  ANALYSIS_TIME_LIMIT_MS,
  KEY_FINDER_START_MESSAGE,
  KEY_FINDER_TIMEOUT_MESSAGE,
  KEY_FINDER_TIME_LIMIT_MS,
  analyze,
  analyzeKeyFinder,
} from '../../desktop-dist/analysis-clients.js';
import { analysisLibrary } from '../../desktop-dist/analysis-library.js';

// A worker that records what the page posts and receives what the test sends.
class FakeWorker {
  static created = [];
  constructor(address) {
    this.address = address;
    this.posted = [];
    this.terminated = false;
    FakeWorker.created.push(this);
  }
  postMessage(message, transfer = []) {
    this.posted.push({ message, transfer });
  }
  terminate() {
    this.terminated = true;
  }
  send(data) {
    this.onmessage({ data });
  }
  fail(message) {
    this.onerror({ message });
  }
}

const lastWorker = () => FakeWorker.created.at(-1);
const bytes = (text) => [...text].map((character) => character.charCodeAt(0));
const settled = (promise) => promise.then((value) => ({ value }), (error) => ({ error: error.message }));

// The smallest WebAssembly module, served as the page's analysis library.
const libraryBytes = new Uint8Array([0x00, 0x61, 0x73, 0x6d, 0x01, 0x00, 0x00, 0x00]);
const originalFetch = globalThis.fetch;

beforeEach((t) => {
  FakeWorker.created = [];
  globalThis.Worker = FakeWorker;
  globalThis.fetch = async () => new Response(libraryBytes);
  t.mock.timers.enable({ apis: ['setTimeout'] });
});
afterEach(() => {
  delete globalThis.Worker;
  globalThis.fetch = originalFetch;
});

// The analysis request waits for the page's compiled library.
async function libraryReady() {
  await analysisLibrary();
  await new Promise((resolve) => setImmediate(resolve));
}

test('analyze transfers the samples, hands on progress and resolves with the result', async () => {
  const audio = new Float32Array(8);
  const reports = [];
  const pending = analyze(audio, (report) => reports.push(report));
  const worker = lastWorker();
  assert.match(worker.address, /^analyze-worker\.js\?v=[0-9a-f]{12}$/);
  await libraryReady();
  assert.equal(worker.posted.length, 1);
  const [{ message, transfer }] = worker.posted;
  assert.deepEqual(Object.keys(message), ['audio', 'library']);
  assert.equal(message.audio, audio);
  assert.ok(message.library instanceof WebAssembly.Module, 'the compiled library goes with the samples');
  assert.deepEqual(transfer, [audio.buffer]);
  const progress = { type: 'progress', value: 5, label: 'Abschnitt 1/2 analysieren' };
  worker.send(progress);
  assert.equal(worker.terminated, false);
  const result = { bpm: 120, key: 'A Minor' };
  worker.send({ type: 'result', result });
  assert.equal(worker.terminated, true);
  assert.deepEqual(await pending, result);
  assert.deepEqual(reports, [progress]);
});

// Each way a job can end, what the page sees, and that nothing after the end is looked at.
const analysisEndings = [
  { name: 'an error reply', end: (worker) => worker.send({ type: 'error', message: 'Speicher erschöpft' }), error: 'Speicher erschöpft' },
  { name: 'a reply of another type', end: (worker) => worker.send({ type: 'odd', message: 'unerwartet' }), error: 'unerwartet' },
  { name: 'an error event with a text', end: (worker) => worker.fail('Script error.'), error: 'Script error.' },
  { name: 'an error event without one', end: (worker) => worker.fail(''), error: ANALYSIS_START_MESSAGE },
  { name: 'the time limit', end: (_, t) => t.mock.timers.tick(ANALYSIS_TIME_LIMIT_MS), error: ANALYSIS_TIMEOUT_MESSAGE },
];

for (const { name, end, error } of analysisEndings) {
  test(`analyze ends once, on ${name}`, async (t) => {
    const reports = [];
    const pending = settled(analyze(new Float32Array(4), (report) => reports.push(report)));
    const worker = lastWorker();
    t.mock.timers.tick(ANALYSIS_TIME_LIMIT_MS - 1);
    end(worker, t);
    assert.equal(worker.terminated, true);
    await libraryReady();
    assert.deepEqual(worker.posted, [], 'a request that is ready only after the end is not posted');
    worker.send({ type: 'progress', value: 50, label: 'spät' });
    worker.send({ type: 'result', result: { bpm: 1 } });
    t.mock.timers.tick(ANALYSIS_TIME_LIMIT_MS);
    assert.deepEqual(await pending, { error });
    assert.deepEqual(reports, []);
  });
}

// Answers every call of the key worker until "finalDetection", which gets `finalData`; checks
// that the page waits for each answer before its next call.
function answerKeyCalls(worker, finalData) {
  for (let answered = 0; ; answered += 1) {
    assert.equal(worker.posted.length, answered + 1, 'one call at a time');
    const { message } = worker.posted[answered];
    const final = message.funcName === 'finalDetection';
    worker.send({ callbackId: answered + 1, finalResponse: final, data: final ? finalData : 0 });
    if (final) return;
  }
}

test('analyzeKeyFinder feeds interleaved 5-second blocks, one call at a time', async () => {
  // At 2 Hz a block holds 10 frames: 23 frames go as 10, 10 and 3.
  const left = Float32Array.from({ length: 23 }, (_, i) => i);
  const right = Float32Array.from({ length: 23 }, (_, i) => -i);
  const fractions = [];
  const pending = analyzeKeyFinder([left, right], 2, (fraction) => fractions.push(fraction));
  const worker = lastWorker();
  assert.equal(worker.address, 'vendor/keyFinderProgressiveWorker.js');
  answerKeyCalls(worker, bytes('A Minor'));
  assert.equal(await pending, 'A Minor');
  assert.equal(worker.terminated, true);
  assert.deepEqual(
    worker.posted.map(({ message }) => [message.funcName, message.data.length]),
    [['initialize', 2], ['feedAudioData', 1], ['feedAudioData', 1], ['feedAudioData', 1], ['finalDetection', 0]],
  );
  assert.deepEqual(worker.posted[0].message.data, [2, 2]);
  const blocks = worker.posted.slice(1, 4).map(({ message, transfer }) => {
    assert.deepEqual(transfer, [message.data[0].buffer], 'the block is transferred');
    return [...message.data[0]];
  });
  assert.deepEqual(blocks[0], [0, -0, 1, -1, 2, -2, 3, -3, 4, -4, 5, -5, 6, -6, 7, -7, 8, -8, 9, -9]);
  assert.deepEqual(blocks[2], [20, -20, 21, -21, 22, -22]);
  assert.deepEqual(fractions, [10 / 23, 20 / 23, 1]);
  // The channels are read, not changed.
  assert.equal(left[22], 22);
  assert.equal(right[22], -22);
});

test('a block is five seconds at the file rate; a short track is one block, no frames none', async () => {
  const cases = [
    { rate: 48000, frames: 240001, blocks: [240000, 1] },
    { rate: 44100, frames: 220500, blocks: [220500] },
    { rate: 22050, frames: 3000, blocks: [3000] },
    { rate: 44100, frames: 0, blocks: [] },
  ];
  for (const { rate, frames, blocks } of cases) {
    const fractions = [];
    const pending = analyzeKeyFinder([new Float32Array(frames)], rate, (fraction) => fractions.push(fraction));
    const worker = lastWorker();
    answerKeyCalls(worker, bytes('C Major'));
    await pending;
    const fed = worker.posted.filter(({ message }) => message.funcName === 'feedAudioData').map(({ message }) => message.data[0].length);
    assert.deepEqual(fed, blocks, `${frames} frames at ${rate} Hz`);
    assert.equal(fractions.length, blocks.length);
  }
});

test('the final reply spells the key with sharps; no key words and no data give no key', async () => {
  const cases = [
    { data: bytes('Eb Minor'), key: 'D# Minor' },
    { data: bytes('Bb Major'), key: 'A# Major' },
    { data: bytes('F# Major'), key: 'F# Major' },
    { data: bytes('Silence'), key: '' },
    { data: bytes('Unknown'), key: '' },
    { data: [], key: '' },
    { data: 0, key: '' },
    { data: undefined, key: '' },
  ];
  for (const { data, key } of cases) {
    const pending = analyzeKeyFinder([new Float32Array(3)], 44100, () => {});
    answerKeyCalls(lastWorker(), data);
    assert.equal(await pending, key, JSON.stringify(data));
  }
});

const keyEndings = [
  { name: 'an error event with a text', end: (worker) => worker.fail('Out of memory'), error: 'Out of memory' },
  { name: 'an error event without one', end: (worker) => worker.fail(undefined), error: KEY_FINDER_START_MESSAGE },
  { name: 'the time limit', end: (_, t) => t.mock.timers.tick(KEY_FINDER_TIME_LIMIT_MS), error: KEY_FINDER_TIMEOUT_MESSAGE },
];

for (const { name, end, error } of keyEndings) {
  test(`analyzeKeyFinder ends once, on ${name}`, async (t) => {
    const fractions = [];
    const pending = settled(analyzeKeyFinder([new Float32Array(10)], 1, (fraction) => fractions.push(fraction)));
    const worker = lastWorker();
    worker.send({ callbackId: 1, finalResponse: false, data: 0 });
    t.mock.timers.tick(KEY_FINDER_TIME_LIMIT_MS - 1);
    end(worker, t);
    assert.equal(worker.terminated, true);
    const calls = worker.posted.length;
    worker.send({ callbackId: 2, finalResponse: false, data: 0 });
    worker.send({ callbackId: 3, finalResponse: true, data: bytes('C Major') });
    assert.deepEqual(await pending, { error });
    assert.equal(worker.posted.length, calls, 'nothing is fed after the end');
    assert.deepEqual(fractions, [5 / 10]);
  });
}

test('a failing progress callback ends the job with its text', async () => {
  const pending = settled(analyzeKeyFinder([new Float32Array(10)], 1, () => {
    throw new Error('Liste fehlt');
  }));
  const worker = lastWorker();
  worker.send({ callbackId: 1, finalResponse: false, data: 0 });
  assert.deepEqual(await pending, { error: 'Liste fehlt' });
  assert.equal(worker.terminated, true);
});
