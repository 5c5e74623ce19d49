// The processing queue with a fake page: the states each step writes, the mono copy the
// analysis gets, the progress of both reports, failures, re-analysis, the selection, and
// reports of a cross-check that outlived its run.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { monoSignal } from '../../desktop-dist/analysis-input.js';
import { loopMisfitMessage } from '../../desktop-dist/manual-edits.js';
import {
  CROSS_CHECK_MESSAGE,
  CROSS_CHECK_NOTE,
  DECODING_MESSAGE,
  PREPARING_MESSAGE,
  READY_MESSAGE,
  REQUEUED_MESSAGE,
  SILENT_MESSAGE,
  createProcessingQueue,
} from '../../desktop-dist/processing-queue.js';
import { WAITING_MESSAGE, createTrack } from '../../desktop-dist/session.js';
import { userName } from '../../desktop-dist/toast.js';

function audioBuffer(channels, sampleRate = 48000) {
  return { numberOfChannels: channels.length, length: channels[0].length, sampleRate, getChannelData: (c) => channels[c] };
}

function track(name, fields = {}) {
  return Object.assign(createTrack({ name }, name), fields);
}

function decodedTrack(name, fields = {}) {
  return track(name, { buffer: audioBuffer([new Float32Array([0.5, 0.25]), new Float32Array([0.5, -0.25])]), silent: false, ...fields });
}

// A client whose calls the test answers: each call keeps its arguments, its progress
// callback and the means to settle it.
function controlledClient() {
  const calls = [];
  const client = (...args) =>
    new Promise((resolve, reject) => {
      calls.push({ args, onProgress: args.at(-1), resolve, reject });
    });
  return { client, calls };
}

// Lets the queue run until the condition holds; a queue that stops short of it fails the
// test after a bounded number of turns instead of hanging it.
function until(condition, turns = 1000) {
  return new Promise((resolve, reject) => {
    const poll = (left) => {
      if (condition()) resolve();
      else if (left === 0) reject(new Error(`never came to pass: ${condition}`));
      else setImmediate(() => poll(left - 1));
    };
    poll(turns);
  });
}

// The page around the queue, recording every redraw as [call, status, message, progress]
// of the track it follows, the notes and the toasts.
function fakePage(tracks, overrides = {}) {
  const analysis = controlledClient();
  const keyFinder = controlledClient();
  const log = [];
  let selected = null;
  let followed = tracks[0];
  const snapshot = (call) => log.push([call, followed.status, followed.message, followed.progress]);
  const page = {
    tracks,
    current: () => tracks.find((entry) => entry.id === selected) ?? null,
    select: (entry) => {
      selected = entry.id;
    },
    decode: async (entry) => {
      entry.buffer = audioBuffer([new Float32Array([0.1, 0.2, 0.3])], 44100);
      entry.start = 0;
      entry.silent = false;
    },
    resample: async (samples, rate) => {
      page.resampled.push({ samples, rate });
      return Float32Array.from(samples);
    },
    analyze: analysis.client,
    analyzeKeyFinder: keyFinder.client,
    render: () => snapshot('render'),
    updateList: () => snapshot('list'),
    stop: () => snapshot('stop'),
    note: (text) => page.notes.push(text),
    toast: (text) => page.toasts.push(text),
    ensureLoopRange: () => {
      throw new Error('no loop expected');
    },
    resampled: [],
    notes: [],
    toasts: [],
    ...overrides,
  };
  const follow = (entry) => {
    followed = entry;
    log.length = 0;
  };
  return { page, analysis: analysis.calls, keyFinder: keyFinder.calls, log, follow, queue: createProcessingQueue(page) };
}

const result = (fields = {}) => ({ bpm: 127.456, key: 'A Minor', keyCandidate: 'A Minor', alternatives: [], ...fields });

test('a new track goes queued, decoding, analyzing, ready; reports of both workers interleave', async () => {
  const first = track('a.wav');
  const { page, analysis, keyFinder, log, queue } = fakePage([first]);
  const done = queue.processQueue();
  await until(() => analysis.length === 1 && keyFinder.length === 1);
  analysis[0].onProgress({ value: 50, label: 'Abschnitt 1/2 analysieren' });
  keyFinder[0].onProgress(0.5);
  analysis[0].onProgress({ value: 80, label: 'Abschnitt 2/2 analysieren' });
  keyFinder[0].onProgress(1);
  analysis[0].resolve(result());
  keyFinder[0].resolve('Eb Major');
  await done;
  assert.deepEqual(log, [
    ['list', 'decoding', DECODING_MESSAGE, 3],
    ['render', 'analyzing', PREPARING_MESSAGE, 3],
    ['list', 'analyzing', 'Abschnitt 1/2 analysieren', 41],
    ['list', 'analyzing', CROSS_CHECK_MESSAGE, 88.5],
    // A report of the analysis may lower what the cross-check raised.
    ['list', 'analyzing', 'Abschnitt 2/2 analysieren', 80 * 0.82],
    ['list', 'analyzing', CROSS_CHECK_MESSAGE, 95],
    ['render', 'ready', READY_MESSAGE, 95],
    ['list', 'ready', READY_MESSAGE, 95],
  ]);
  assert.deepEqual(page.notes, ['Abschnitt 1/2 analysieren …', CROSS_CHECK_NOTE, 'Abschnitt 2/2 analysieren …', CROSS_CHECK_NOTE]);
  assert.equal(page.current(), first, 'the first track to reach the analysis is selected');
  assert.deepEqual([first.bpm, first.key, first.bpmManual, first.keyManual], [127.46, 'A Minor', false, false]);
  assert.deepEqual([first.result.keyFinderStatus, first.result.keyFinderKey, first.result.keyConflict], ['ok', 'D# Major', true]);
  assert.deepEqual(page.toasts, []);
});

test('the analysis gets a copy of the mono signal at 44,100 Hz; the cross-check the channels', async () => {
  const left = new Float32Array([1, 0.5]);
  const right = new Float32Array([0, 0.5]);
  const entry = decodedTrack('b.wav', { buffer: audioBuffer([left, right], 48000) });
  const { page, analysis, keyFinder, queue } = fakePage([entry]);
  const done = queue.processQueue();
  await until(() => analysis.length === 1);
  assert.deepEqual(page.resampled.map(({ samples, rate }) => [[...samples], rate]), [[[0.5, 0.5], 48000]]);
  const [audio] = analysis[0].args;
  assert.deepEqual([...audio], [0.5, 0.5]);
  assert.notEqual(audio, page.resampled[0].samples);
  assert.deepEqual(keyFinder[0].args.slice(0, 2), [[left, right], 48000]);
  analysis[0].resolve(result());
  keyFinder[0].resolve('');
  await done;
  assert.deepEqual([entry.status, entry.result.keyFinderStatus], ['ready', 'unknown']);
});

test('the mono copy: the mix, or the louder channel alone when the mix cancels out', () => {
  const frames = 640;
  const wave = Float32Array.from({ length: frames }, (_, i) => Math.sin(i / 7));
  const scaled = (factor) => wave.map((value) => value * factor);
  const silence = new Float32Array(frames);
  // Every 64th frame of the right channel cancels the left; the frames between do not.
  const cancelledOnlyWhereRead = wave.map((value, i) => (i % 64 === 0 ? -value : value));
  const cases = [
    { name: 'mono', channels: [wave], expect: (left) => left },
    { name: 'right channel inverse of the left (tie)', channels: [wave, scaled(-1)], expect: (left) => left },
    { name: 'right channel -0.9 × the left', channels: [wave, scaled(-0.9)], expect: (left) => left },
    { name: 'left channel -0.9 × the right', channels: [scaled(-0.9), wave], expect: (_, right) => right },
    { name: 'only every 64th frame is read', channels: [wave, cancelledOnlyWhereRead], expect: (left) => left },
    { name: 'silent right channel', channels: [wave, silence], expect: () => scaled(0.5) },
    { name: 'both channels alike', channels: [wave, scaled(0.5)], expect: () => scaled(0.75) },
  ];
  for (const { name, channels, expect } of cases) {
    const mono = monoSignal(channels);
    const expected = expect(...channels);
    if (channels.includes(expected)) assert.equal(mono, expected, name);
    else assert.deepEqual([...mono], [...expected], name);
  }
});

const failures = [
  {
    name: 'the decoding step',
    entry: () => track('broken.wav'),
    overrides: { decode: async () => { throw new Error('Diese Audiodatei ist beschädigt.'); } },
    message: 'Diese Audiodatei ist beschädigt.',
  },
  { name: 'silence', entry: () => decodedTrack('silent.wav', { silent: true }), message: SILENT_MESSAGE },
  {
    name: 'the resampling',
    entry: () => decodedTrack('c.wav', { buffer: audioBuffer([new Float32Array(2)], 22050) }),
    overrides: {
      resample: async (samples, rate) => {
        if (rate === 22050) throw new Error('NotSupportedError');
        return samples;
      },
    },
    message: 'NotSupportedError',
  },
  { name: 'the analysis', entry: () => decodedTrack('d.wav'), analysisFails: new Error('Analyse konnte nicht gestartet werden.'), message: 'Analyse konnte nicht gestartet werden.' },
  { name: 'the analysis, with a plain value', entry: () => decodedTrack('e.wav'), analysisFails: 'kaputt', message: 'kaputt' },
];

for (const { name, entry: make, overrides, analysisFails, message } of failures) {
  test(`a failure in ${name} fails the track with its text and the queue goes on`, async () => {
    const entry = make();
    const next = decodedTrack('next.wav');
    const { page, analysis, keyFinder, queue } = fakePage([entry, next], overrides);
    const done = queue.processQueue();
    if (analysisFails) {
      await until(() => analysis.length === 1);
      analysis[0].reject(analysisFails);
    }
    await until(() => analysis.length === (analysisFails ? 2 : 1));
    assert.deepEqual([entry.status, entry.message], ['error', message]);
    assert.deepEqual(page.toasts, [[userName(entry.file.name), ': ', message]]);
    assert.equal(entry.result, undefined);
    assert.deepEqual([entry.bpm, entry.key], [0, '']);
    assert.equal(next.status, 'analyzing', 'the next track is under way');
    analysis.at(-1).resolve(result());
    keyFinder.at(-1).resolve('A Minor');
    await done;
    assert.equal(next.status, 'ready');
  });
}

test('a cross-check that fails or names no key never fails the track', async () => {
  const outcomes = [
    { settle: (call) => call.reject(new Error('Zusätzliche Tonartanalyse dauert zu lange.')), status: 'error', error: 'Zusätzliche Tonartanalyse dauert zu lange.' },
    { settle: (call) => call.resolve(''), status: 'unknown', error: '' },
    { settle: (call) => call.resolve('A Minor'), status: 'ok', error: '' },
  ];
  for (const { settle, status, error } of outcomes) {
    const entry = decodedTrack('f.wav');
    const { analysis, keyFinder, queue } = fakePage([entry]);
    const done = queue.processQueue();
    await until(() => keyFinder.length === 1);
    settle(keyFinder[0]);
    analysis[0].resolve(result());
    await done;
    assert.deepEqual([entry.status, entry.result.keyFinderStatus, entry.result.keyFinderError, entry.result.keyConsensus], ['ready', status, error, status === 'ok']);
  }
});

test('reports of a cross-check that outlived its failed run touch neither the track nor its next run', async () => {
  const entry = decodedTrack('g.wav', { bpm: 90, bpmManual: true });
  const { page, analysis, keyFinder, log, follow, queue } = fakePage([entry]);
  const done = queue.processQueue();
  await until(() => analysis.length === 1);
  analysis[0].reject(new Error('Analyse dauert zu lange. BPM und Tonart bitte manuell eingeben.'));
  await done;
  const failed = [entry.status, entry.message, entry.progress];
  follow(entry);
  keyFinder[0].onProgress(0.5);
  keyFinder[0].onProgress(1);
  assert.deepEqual([entry.status, entry.message, entry.progress], failed);
  assert.deepEqual(log, [], 'no redraw');
  assert.deepEqual([entry.bpm, entry.bpmManual, entry.result], [90, true, undefined], 'a failed analysis keeps the earlier values');

  page.select(entry);
  const again = queue.reanalyze();
  // Playback stops before the track is queued again.
  assert.deepEqual(log.slice(0, 2), [
    ['stop', 'error', failed[1], failed[2]],
    ['render', 'queued', REQUEUED_MESSAGE, 0],
  ]);
  await until(() => analysis.length === 2);
  analysis[1].onProgress({ value: 10, label: 'Abschnitt 1/1 analysieren' });
  keyFinder[0].onProgress(1);
  keyFinder[0].resolve('C Major');
  assert.deepEqual([entry.message, entry.progress], ['Abschnitt 1/1 analysieren', 8.2]);
  analysis[1].resolve(result());
  keyFinder[1].resolve('A Minor');
  await again;
  assert.deepEqual([entry.status, entry.bpm, entry.bpmManual, entry.result.keyFinderKey], ['ready', 127.46, false, 'A Minor']);
  assert.equal(page.notes.includes(CROSS_CHECK_NOTE), false, 'the late reports wrote no note either');
});

test('re-analysis: only the selected track with audio, once it is ready or failed', async () => {
  const cases = [
    { name: 'nothing selected', entry: decodedTrack('h.wav', { status: 'ready' }), select: false, runs: false },
    { name: 'no audio', entry: track('i.wav', { status: 'error', message: 'x' }), select: true, runs: false },
    { name: 'waiting', entry: decodedTrack('j.wav', { status: 'queued' }), select: true, runs: false },
    { name: 'being analysed', entry: decodedTrack('k.wav', { status: 'analyzing' }), select: true, runs: false },
    { name: 'ready', entry: decodedTrack('l.wav', { status: 'ready', progress: 95 }), select: true, runs: true },
    { name: 'failed with audio', entry: decodedTrack('m.wav', { status: 'error', message: 'x' }), select: true, runs: true },
  ];
  for (const { name, entry, select, runs } of cases) {
    const decode = async () => {
      throw new Error('decoded again');
    };
    const { page, analysis, keyFinder, log, queue } = fakePage([entry], { decode });
    if (select) page.select(entry);
    const before = [entry.status, entry.message];
    const again = queue.reanalyze();
    assert.equal(log.some(([call]) => call === 'stop'), runs, `${name}: playback stops exactly when the analysis runs again`);
    if (!runs) {
      await again;
      assert.deepEqual([entry.status, entry.message], before, name);
      assert.equal(analysis.length, 0, name);
      continue;
    }
    await until(() => analysis.length === 1);
    assert.equal(entry.progress, 0, `${name}: the progress starts again`);
    analysis[0].resolve(result());
    keyFinder[0].resolve('');
    await again;
    assert.equal(entry.status, 'ready', name);
  }
});

test('a re-queued track goes before tracks added after it; one queue runs at a time', async () => {
  const busy = decodedTrack('n.wav');
  const earlier = decodedTrack('o.wav', { status: 'ready' });
  const later = decodedTrack('p.wav');
  const { page, analysis, keyFinder, queue } = fakePage([busy, earlier, later]);
  const first = queue.processQueue();
  await until(() => analysis.length === 1);
  let secondDone = false;
  await queue.processQueue().then(() => (secondDone = true));
  assert.equal(secondDone, true, 'a second start returns at once');
  page.select(earlier);
  queue.reanalyze();
  const order = [];
  for (let i = 0; i < 3; i += 1) {
    await until(() => analysis.length === i + 1);
    order.push(page.tracks.find((entry) => entry.status === 'analyzing').file.name);
    analysis[i].resolve(result());
    keyFinder[i].resolve('');
  }
  await first;
  assert.deepEqual(order, ['n.wav', 'o.wav', 'p.wav']);
  assert.equal(later.message, READY_MESSAGE);
});

test('the selection moves to an analysed track only when no decoded track is selected', async () => {
  const cases = [
    { name: 'nothing selected', selected: null, expect: 'first.wav' },
    { name: 'a waiting track without audio', selected: 'second.wav', expect: 'first.wav' },
    { name: 'a decoded track', selected: 'decoded.wav', expect: 'decoded.wav' },
  ];
  for (const { name, selected, expect } of cases) {
    const tracks = [track('first.wav'), track('second.wav'), decodedTrack('decoded.wav', { status: 'ready' })];
    const { page, analysis, keyFinder, queue } = fakePage(tracks);
    if (selected) page.select(tracks.find((entry) => entry.file.name === selected));
    const done = queue.processQueue();
    await until(() => analysis.length === 1);
    assert.equal(page.current().file.name, expect, name);
    assert.equal(tracks[1].message, WAITING_MESSAGE, `${name}: the second track waits`);
    for (let i = 0; i < 2; i += 1) {
      await until(() => analysis.length === i + 1);
      analysis[i].resolve(result());
      keyFinder[i].resolve('');
    }
    await done;
  }
});

test('after an analysis a loop that no longer fits at the new tempo is switched off', async () => {
  for (const fits of [true, false]) {
    const entry = decodedTrack('q.wav', { status: 'ready', loopEnabled: true, loopStart: 10, loopEnd: 20 });
    const placed = [];
    const ensureLoopRange = (placedTrack) => placed.push(placedTrack.bpm) && fits;
    const { page, analysis, keyFinder, queue } = fakePage([entry], { ensureLoopRange });
    page.select(entry);
    const again = queue.reanalyze();
    await until(() => analysis.length === 1);
    analysis[0].resolve(result({ bpm: 140 }));
    keyFinder[0].resolve('');
    await again;
    assert.deepEqual(placed, [140], 'placed at the new tempo');
    assert.equal(entry.loopEnabled, fits);
    assert.deepEqual([entry.loopStart, entry.loopEnd], [10, 20], 'the bounds are kept');
    assert.deepEqual(page.toasts, fits ? [] : [loopMisfitMessage(4)]);
  }
});
