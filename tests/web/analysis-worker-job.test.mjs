// The analysis worker's job body in node, with the real analysis library on generated music.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { NO_TEMPO, cents } from '../../desktop-dist/tonal-analysis.js';
import { analyzeAudio, runAnalysisJob } from '../../worker-src/analyze-worker/job.js';
import { errorText } from '../../worker-src/analyze-worker/library.js';
import { clickTrackWithChords } from './support/analysis-signals.mjs';
import { loadEssentia, watchLibrary } from './support/essentia-node.mjs';
import { inlineRunner } from './support/section-tasks.mjs';

const essentia = loadEssentia();
const rate = 44100;
const progress = (value, section, count) => ({ type: 'progress', value, label: `Abschnitt ${section}/${count} analysieren` });
const ABSENT_WITHOUT_TEMPO = ['rawBpm', 'halfBpmJustified', 'tempoGridEvidence', 'tempoSections', 'percivalBpm', 'percivalRaw', 'tempoDifference'];

async function analyze(audio, corrupt) {
  const messages = [];
  const { library, leaked, handed } = watchLibrary(essentia, corrupt && ((name, args) => corrupt(name, args, messages.at(-1))));
  const result = await analyzeAudio(audio, inlineRunner(library), (message) => messages.push(message));
  return { result, messages, leaked: leaked(), handed: handed() };
}

test('a click track over triads gives its tempo and key, and every library object is freed', async () => {
  const cases = [
    { bpm: 122, tonic: 2, mode: 'Major', key: 'D Major' },
    { bpm: 97, tonic: 9, mode: 'Minor', key: 'A Minor' },
  ];
  for (const { bpm, tonic, mode, key } of cases) {
    const { result, messages, leaked, handed } = await analyze(clickTrackWithChords({ seconds: 25, bpm, tonic, mode }));
    assert.equal(result.bpm, bpm, `${key}: practical BPM`);
    assert.ok(Math.abs(result.rawBpm - bpm) < 1, `${key}: raw tempo ${result.rawBpm}`);
    assert.equal(result.key, key);
    assert.equal(result.tempoSectionCount, 1);
    assert.equal(result.segments, 1);
    assert.deepEqual([result.tempoErrors, result.tonalErrors, result.tuningErrors], [[], [], []], `${key}: nothing failed`);
    assert.ok(Math.abs(cents(result.tuningFrequency)) < 3, `${key}: tuning ${result.tuningFrequency} Hz`);
    assert.equal(result.tonalCoverageSeconds, 25);
    assert.deepEqual(
      result.tonalSegments.map((segment) => [segment.start, segment.end, segment.key]),
      [[0, 15, key], [15, 25, key]],
    );
    assert.ok(result.ticks.length > 30 && result.ticks.every((tick, index) => index === 0 || tick >= result.ticks[index - 1]), `${key}: sorted ticks`);
    assert.deepEqual(messages, [progress(5, 1, 1), progress(35, 1, 2), progress(65, 2, 2)], `${key}: progress`);
    assert.ok(handed > 100, `${key}: the library handed out ${handed} objects`);
    assert.equal(leaked, 0, `${key}: library objects left unfreed`);
  }
});

test('silence, a too short signal and an empty one give the result without tempo', async () => {
  const cases = [
    {
      name: '20 s of silence',
      audio: new Float32Array(20 * rate),
      segments: 1,
      messages: [progress(5, 1, 1), progress(35, 1, 2), progress(65, 2, 2)],
      reasons: ['silent', 'silent'],
    },
    {
      name: '1 s of music',
      audio: clickTrackWithChords({ seconds: 1, bpm: 120, tonic: 0, mode: 'Major' }),
      segments: 1,
      messages: [progress(5, 1, 1), progress(35, 1, 1)],
      reasons: [undefined],
    },
    { name: 'an empty signal', audio: new Float32Array(0), segments: 0, messages: [], reasons: [] },
  ];
  for (const { name, audio, segments, messages: expectedMessages, reasons } of cases) {
    const { result, messages, leaked } = await analyze(audio);
    for (const [field, value] of Object.entries(NO_TEMPO)) assert.equal(result[field], value, `${name}: ${field}`);
    for (const field of ABSENT_WITHOUT_TEMPO) assert.ok(!(field in result), `${name}: ${field} is absent`);
    assert.deepEqual([result.segments, result.ticks, result.tempoErrors], [segments, [], []], `${name}: segments, ticks, errors`);
    assert.deepEqual(messages, expectedMessages, `${name}: progress`);
    assert.deepEqual(result.tonalSegments.map((segment) => segment.reason), reasons, `${name}: tonal segments`);
    assert.equal(result.tonalCoverageSeconds, audio.length / rate);
    assert.equal(leaked, 0, `${name}: library objects left unfreed`);
  }
  const empty = (await analyze(new Float32Array(0))).result;
  assert.deepEqual([empty.key, empty.keyCandidate, empty.tuningFrequency, empty.tuningSpreadCents, empty.keyAmbiguous], ['', '', 0, null, true]);
});

test('a library failure inside one section is recorded and skipped', async () => {
  // Each failure is the library's own, provoked with a parameter it refuses.
  let tuningCalls = 0;
  const corrupt = (name, args, last) => {
    const section = last?.label.match(/(\d+)\//)?.[1];
    const phase = last && (last.value < 35 ? 'tempo' : 'tonal');
    const at = `${phase} ${section}`;
    if (at === 'tempo 1' && name === 'PercivalBpmEstimator') return args.with(7, 0);
    if (at === 'tempo 2' && name === 'RhythmExtractor2013') return args.with(2, 'nonexistent');
    if (at === 'tonal 1' && name === 'KeyExtractor' && args[9] === 'krumhansl') return args.with(9, 'nonexistent');
    // The third tuning run of the first tonal section measures its second window.
    if (at === 'tonal 1' && name === 'TuningFrequencyExtractor' && ++tuningCalls === 3) return args.with(1, 0);
    if (at === 'tonal 2' && name === 'HPCP') return args.with(12, 13);
    return null;
  };
  const { result, leaked } = await analyze(clickTrackWithChords({ seconds: 45, bpm: 120, tonic: 7, mode: 'Major' }), corrupt);

  assert.equal(result.segments, 2);
  assert.equal(result.tempoErrors.length, 2);
  assert.match(result.tempoErrors[0], /^Parameter sampleRate = 0 /, 'the second method of section 1 comes first');
  assert.match(result.tempoErrors[1], /^Parameter method = "nonexistent" /, 'then the beat tracker of section 2');
  assert.deepEqual([result.bpm, result.tempoSectionCount, result.tempoSections[0].start], [120, 1, 0], 'the first section still gives the tempo');
  assert.ok(result.percivalRaw > 0, 'the second method of section 2 still counts');

  assert.deepEqual(
    result.tonalErrors.map(({ start, profile, message }) => [start, profile, message.split(' ').slice(0, 2).join(' ')]),
    [
      [0, 'krumhansl', 'Parameter profileType'],
      [15, undefined, 'HPCP: The'],
    ],
  );
  assert.deepEqual(result.tuningErrors.map(({ start, message }) => [start, message.split(' =')[0]]), [[5, 'Parameter frameSize']]);
  assert.deepEqual(result.tonalSegments[1], { start: 15, end: 30, key: '', reason: 'error' });
  assert.equal(result.tonalSegments[0].key, 'G Major', 'the other two profiles of section 1 still count');
  assert.equal(result.tonalSegments[0].keyAgreement, 1);
  assert.equal(result.key, 'G Major');
  assert.ok(result.tonalSegments[0].tuningFrequency > 0, 'the other windows of section 1 still measure');
  assert.equal(leaked, 0, 'library objects left unfreed');
});

test('a failure outside the guarded runs fails the job with an error reply', async () => {
  const audio = clickTrackWithChords({ seconds: 3, bpm: 120, tonic: 0, mode: 'Major' });
  const cases = [
    {
      name: 'converting a tempo section fails',
      library: watchLibrary(essentia, (name) => (name === 'arrayToVector' ? [null] : null)).library,
      audio,
      messages: [progress(5, 1, 1), { type: 'error', message: "Cannot read properties of null (reading 'length')" }],
    },
    { name: 'no audio', library: essentia, audio: undefined, messages: [{ type: 'error', message: "Cannot read properties of undefined (reading 'length')" }] },
  ];
  for (const { name, library, audio: samples, messages: expected } of cases) {
    const messages = [];
    await runAnalysisJob(samples, inlineRunner(library), (message) => messages.push(message));
    assert.deepEqual(messages, expected, name);
  }
  const replies = [];
  await runAnalysisJob(audio, inlineRunner(essentia), (message) => replies.push(message));
  assert.deepEqual(replies.map((message) => message.type), ['progress', 'progress', 'result']);
});

test('failure texts', () => {
  let libraryFailure;
  try {
    essentia.Spectrum(essentia.arrayToVector(new Float32Array(8)), 0);
  } catch (failure) {
    libraryFailure = failure;
  }
  assert.equal(typeof libraryFailure, 'number', 'the library throws a bare number');
  const cases = [
    [libraryFailure, 'Parameter size = 0 is not within specified range: [1,inf)'],
    [new RangeError('out of range'), 'out of range'],
    [new Error(''), 'Error'],
    ['Empty vector input', 'Empty vector input'],
    [42, '42'],
    [undefined, 'undefined'],
    [{ message: 7 }, '[object Object]'],
  ];
  for (const [failure, text] of cases) assert.equal(errorText(failure, essentia), text, String(failure));
});

test('the library heap does not grow across 20 analyses', async () => {
  const library = loadEssentia({ fresh: true });
  const audio = clickTrackWithChords({ seconds: 2, bpm: 120, tonic: 4, mode: 'Minor' });
  const heapBytes = () => library.module.HEAPU8.buffer.byteLength;
  const run = inlineRunner(library);
  await analyzeAudio(audio, run, () => {});
  const afterFirst = heapBytes();
  for (let count = 2; count <= 20; count += 1) await analyzeAudio(audio, run, () => {});
  assert.equal(heapBytes(), afterFirst);
});
