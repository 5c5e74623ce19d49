// The processing queue in each engine, with the real workers: generated tracks of a known
// tempo and key, chosen together, are prepared one after the other; a track whose analysis
// fails keeps its error after its cross-check has ended; the analysis input's length.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import path from 'node:path';
import { after, before } from 'node:test';
import { READY_MESSAGE } from '../../desktop-dist/processing-queue.js';
import { DAMAGED_MESSAGE, decodeLimitMs } from '../../desktop-dist/track-decoding.js';
import { fixtureFolder, readBytes, toneWav, withoutMediaData, writeBytes } from '../web/support/audio-files.mjs';
import { pollUntil } from './harness/bounded.mjs';
import { forEachEngine } from './harness/engines.mjs';
import { ANALYSIS_WAIT_MS } from './analysis-waits.mjs';

const fixtures = fixtureFolder('processing-queue');
// Two tracks of the whole queue, decoding and both analyses included.
const PREPARED_MS = 2 * ANALYSIS_WAIT_MS;

// Repeatable noise, no dither.
const sox = (...args) => execFileSync('sox', ['-R', '-D', ...args], { stdio: ['ignore', 'ignore', 'pipe'] });

// A click of 8 ms of noise on every beat over sine triads of i–iv–V–i (I–IV–V–I), one chord
// a bar, with the root an octave lower. The beat must be a whole number of samples.
function clickTrackWithTriads(file, { bpm, key, bars, rate, channels }) {
  const [tonic, mode] = key.split(' ');
  const root = 57 + ['A', 'A#', 'B', 'C', 'C#', 'D', 'D#', 'E', 'F', 'F#', 'G', 'G#'].indexOf(tonic);
  const third = mode === 'Minor' ? 3 : 4;
  const beat = 60 / bpm;
  const hz = (midi) => (440 * 2 ** ((midi - 69) / 12)).toFixed(3);
  const parts = (name) => path.join(path.dirname(file), `${path.basename(file)}-${name}.wav`);
  const chordFiles = [[0, third, 7], [5, 5 + third, 12], [7, 11, 14], [0, third, 7]].map((chord, index) => {
    const chordFile = parts(`chord-${index}`);
    const tones = [...chord.map((step) => root + step), root - 12 + chord[0]].flatMap((midi) => ['sine', hz(midi)]);
    sox('-n', '-r', String(rate), '-c', '1', chordFile, 'synth', String(4 * beat), ...tones, 'fade', '0.01', String(4 * beat), '0.01', 'vol', '0.5');
    return chordFile;
  });
  const chords = parts('chords');
  sox(...Array.from({ length: bars }, (_, bar) => chordFiles[bar % chordFiles.length]), chords);
  const clicks = parts('clicks');
  sox('-n', '-r', String(rate), '-c', '1', clicks, 'synth', '0.008', 'whitenoise', 'fade', '0', '0.008', '0.006', 'pad', '0', String(beat - 0.008), 'repeat', String(4 * bars - 1));
  sox('-m', '-v', '0.6', clicks, '-v', '0.5', chords, '-c', String(channels), file);
}

const music = [
  { name: 'triads-a-minor.wav', bpm: 120, key: 'A Minor', bars: 18, rate: 44100, channels: 2 },
  { name: 'triads-d-major.flac', bpm: 96, key: 'D Major', bars: 14, rate: 48000, channels: 1 },
];

let tone;
let noMediaData;

before(() => {
  for (const entry of music) {
    entry.file = fixtures.file(entry.name);
    clickTrackWithTriads(entry.file, entry);
  }
  tone = fixtures.file('tone.wav');
  toneWav(tone, 44100, 2);
  const m4a = fixtures.file('indexed-first.m4a');
  execFileSync('ffmpeg', ['-nostdin', '-loglevel', 'error', '-i', tone, '-c:a', 'aac', '-movflags', '+faststart', m4a]);
  noMediaData = writeBytes(fixtures.file('no-media-data.m4a'), withoutMediaData(readBytes(m4a)));
});
after(() => fixtures.remove());

// Records the session's statuses after every redraw of the list.
function watchStatuses() {
  return import('./app.js').then((app) => {
    window.__brvStatuses = [];
    new MutationObserver(() => {
      const statuses = app.tracks.map((track) => track.status);
      if (String(statuses) !== String(window.__brvStatuses.at(-1))) window.__brvStatuses.push(statuses);
    }).observe(document.getElementById('tracks'), { childList: true });
  });
}

function settled(count) {
  return import('./app.js').then((app) => app.tracks.length === count && app.tracks.every((track) => track.status === 'ready' || track.status === 'error'));
}

function sessionState() {
  return import('./app.js').then((app) => {
    const $ = (id) => document.getElementById(id);
    return {
      statuses: window.__brvStatuses,
      tracks: app.tracks.map((track) => ({
        status: track.status,
        message: track.message,
        progress: track.progress,
        bpm: track.bpm,
        key: track.key,
        // WebDriver answers undefined as null.
        keyFinderStatus: track.result?.keyFinderStatus ?? null,
        keyFinderKey: track.result?.keyFinderKey ?? null,
      })),
      rows: [...$('tracks').querySelectorAll('.track small')].map((line) => line.textContent),
      selected: app.current()?.file.name ?? null,
      fields: { bpm: $('bpm').value, key: $('key').value, reanalyze: $('reanalyze-label').textContent },
      toast: $('toast').classList.contains('show') ? $('toast').textContent : null,
    };
  });
}

forEachEngine('two tracks chosen together are prepared one after the other and get their tempo and key', async (page) => {
  await page.goto('index.html');
  await page.evaluate(watchStatuses);
  await page.setInputFiles('#files', music.map((entry) => entry.file));
  await pollUntil(() => page.evaluate(settled, music.length), { timeoutMs: PREPARED_MS, intervalMs: 250, what: 'both tracks prepared' });
  const state = await page.evaluate(sessionState);

  assert.deepEqual(
    state.tracks.map(({ status, message, bpm, key, keyFinderStatus }) => ({ status, message, bpm, key, keyFinderStatus })),
    music.map(({ bpm, key }) => ({ status: 'ready', message: READY_MESSAGE, bpm, key, keyFinderStatus: 'ok' })),
  );
  assert.deepEqual(state.rows, music.map(({ bpm, key }) => `${bpm} BPM · ${key}`));
  // The cross-check has its say, whatever it says; the generated key is what it should say.
  assert.deepEqual(state.tracks.map((track) => track.keyFinderKey), music.map(({ key }) => key));
  // One after the other: the second track waits until the first is ready. (The intake's
  // redraw and the queue's first one fall into the same observation.)
  assert.deepEqual(state.statuses[0], ['decoding', 'queued']);
  for (const [first, second] of state.statuses) {
    if (second !== 'queued') assert.equal(first, 'ready', `statuses ${JSON.stringify(state.statuses)}`);
  }
  assert.deepEqual(
    [...new Set(state.statuses.map(([first]) => first))],
    ['decoding', 'analyzing', 'ready'],
  );
  assert.deepEqual(state.statuses.at(-1), ['ready', 'ready']);
  // The first track to reach the analysis is selected, and the editor shows its values.
  assert.equal(state.selected, music[0].name);
  assert.deepEqual(state.fields, { bpm: '120', key: 'A Minor', reanalyze: 'Erneut analysieren' });
  assert.deepEqual(await page.consoleErrors(), []);
});

// Replaces the page's Worker constructor: the analysis worker becomes one that fails the job
// with `message`; the key cross-check worker stays the real one and notes, when its client
// ends it, the status and message that the track had then.
function failAnalysisWorker(message) {
  return import('./app.js').then((app) => {
    const PageWorker = window.Worker;
    const failing = `onmessage = () => postMessage({ type: 'error', message: ${JSON.stringify(message)} });`;
    window.__brvCrossCheckEnds = [];
    window.Worker = class extends PageWorker {
      constructor(address, options) {
        const analysis = String(address).startsWith('analyze-worker.js?');
        super(analysis ? URL.createObjectURL(new Blob([failing], { type: 'text/javascript' })) : address, options);
        this.crossCheck = String(address).startsWith('vendor/keyFinderProgressiveWorker.js');
      }
      terminate() {
        if (this.crossCheck) window.__brvCrossCheckEnds.push(app.tracks.map(({ status, message, progress }) => ({ status, message, progress })));
        super.terminate();
      }
    };
  });
}

forEachEngine('a track whose analysis fails keeps its error text after its cross-check has ended', async (page) => {
  await page.goto('index.html');
  const failure = 'Analyse im Test gescheitert.';
  await page.evaluate(failAnalysisWorker, failure);
  const [entry] = music;
  await page.setInputFiles('#files', [entry.file]);
  await pollUntil(() => page.evaluate(() => window.__brvCrossCheckEnds.length === 1), { timeoutMs: PREPARED_MS, intervalMs: 250, what: 'the cross-check ended' });
  const [atEnd] = await page.evaluate(() => window.__brvCrossCheckEnds);
  const state = await page.evaluate(sessionState);
  assert.equal(atEnd[0].status, 'error', 'the analysis failed before the cross-check ended');
  assert.deepEqual(state.tracks.map(({ status, message, progress }) => ({ status, message, progress })), atEnd);
  assert.equal(state.tracks[0].message, failure);
  assert.deepEqual(state.rows, [failure]);
  assert.equal(state.toast, `${entry.name}: ${failure}`);
  assert.deepEqual([state.tracks[0].bpm, state.tracks[0].key, state.tracks[0].keyFinderStatus], [0, '', null]);
});

// Each track's status, message and whether it has audio.
function outcomes() {
  return import('./app.js').then((app) => app.tracks.map((track) => ({ status: track.status, message: track.message, audio: Boolean(track.buffer) })));
}

// WebKitGTK never answers the decoding of this file; Chromium refuses it at once.
forEachEngine('a file whose decoding never answers ends as damaged, and the next file is prepared', async (page) => {
  await page.goto('index.html');
  await page.evaluate(watchStatuses);
  const [entry] = music;
  await page.setInputFiles('#files', [noMediaData, entry.file]);
  const limitMs = decodeLimitMs(readBytes(noMediaData).length, 1);
  await pollUntil(() => page.evaluate(settled, 2), { timeoutMs: limitMs + PREPARED_MS, intervalMs: 250, what: 'both tracks settled' });
  assert.deepEqual(await page.evaluate(outcomes), [
    { status: 'error', message: DAMAGED_MESSAGE, audio: false },
    { status: 'ready', message: READY_MESSAGE, audio: true },
  ]);
  // The damaged file ended before the next one left the queue.
  const statuses = await page.evaluate(() => window.__brvStatuses);
  assert.deepEqual(statuses.find(([, second]) => second !== 'queued'), ['error', 'decoding']);
});

// The first decoding's answer is held back until the test lets it through, after its time
// limit has run out.
function holdFirstDecoding() {
  const decode = BaseAudioContext.prototype.decodeAudioData;
  BaseAudioContext.prototype.decodeAudioData = function (data) {
    BaseAudioContext.prototype.decodeAudioData = decode;
    const answer = decode.call(this, data);
    return new Promise((resolve, reject) => {
      window.__brvLetDecodingAnswer = () => answer.then(resolve, reject).then(() => answer);
    });
  };
}

forEachEngine('an answer of the decoding after its time limit changes nothing', async (page) => {
  await page.goto('index.html');
  await page.evaluate(holdFirstDecoding);
  await page.setInputFiles('#files', [tone]);
  const limitMs = decodeLimitMs(readBytes(tone).length, 1);
  await pollUntil(() => page.evaluate(settled, 1), { timeoutMs: 2 * limitMs, intervalMs: 250, what: 'the held decoding failed' });
  const failed = await page.evaluate(outcomes);
  assert.deepEqual(failed, [{ status: 'error', message: DAMAGED_MESSAGE, audio: false }]);
  // The late answer is a whole decoded file, and the track stays as it was.
  const answered = await page.evaluate(() => window.__brvLetDecodingAnswer().then((buffer) => buffer.length));
  assert.equal(answered, 44100);
  assert.deepEqual(await page.evaluate(outcomes), failed);
});

forEachEngine('the analysis input is the whole file at 44,100 Hz', async (page) => {
  await page.goto('index.html');
  const lengths = await page.evaluate(() =>
    import('./analysis-input.js').then(async ({ resampleForAnalysis }) => {
      // 560 frames at 8,000 Hz are exactly 3,087 at 44,100 Hz, though 560 / 8000 × 44100
      // comes out a hair above in floating point.
      const cases = [[96000, 48000], [44100, 44100], [1000, 8000], [96001, 96000], [560, 8000]];
      const rendered = await Promise.all(cases.map(([frames, rate]) => resampleForAnalysis(new Float32Array(frames).fill(0.5), rate)));
      return rendered.map((samples) => samples.length);
    }),
  );
  assert.deepEqual(lengths, [88200, 44100, 5513, 44101, 3087]);
});

// The selected track's tempo and key controls, and what they show of it.
function editorState() {
  return import('./app.js').then((app) => {
    const $ = (id) => document.getElementById(id);
    const track = app.current();
    return {
      track: { status: track.status, bpm: track.bpm, bpmManual: track.bpmManual, key: track.key, keyManual: track.keyManual },
      row: $('tracks').querySelector('.track small').textContent,
      fields: { bpm: $('bpm').value, key: $('key').value, tempoStatus: $('tempo-status').textContent, keyStatus: $('key-status').textContent },
      reanalyze: $('reanalyze-label').textContent,
      disabled: ['bpm', 'key', 'half', 'double', 'reanalyze', 'remove'].filter((id) => $(id).disabled),
    };
  });
}

function typeInto(id, value, type) {
  const field = document.getElementById(id);
  field.value = value;
  field.dispatchEvent(new Event(type, { bubbles: true }));
}

forEachEngine('manual tempo and key edits hold until a re-analysis replaces them', async (page) => {
  await page.goto('index.html');
  const [entry] = music;
  await page.setInputFiles('#files', [entry.file]);
  await pollUntil(() => page.evaluate(settled, 1), { timeoutMs: PREPARED_MS, intervalMs: 250, what: 'the track prepared' });
  const analysed = {
    track: { status: 'ready', bpm: 120, bpmManual: false, key: 'A Minor', keyManual: false },
    row: '120 BPM · A Minor',
    // A clean click track with its triads is rated at the top in both cards.
    fields: { bpm: '120', key: 'A Minor', tempoStatus: 'Sehr sicher ✓', keyStatus: 'Sehr sicher ✓' },
    reanalyze: 'Erneut analysieren',
    disabled: [],
  };
  assert.deepEqual(await page.evaluate(editorState), analysed);

  await page.evaluate(typeInto, 'bpm', '90.5', 'input');
  await page.click('#half');
  let state = await page.evaluate(editorState);
  assert.deepEqual([state.track.bpm, state.track.bpmManual, state.fields.bpm, state.fields.tempoStatus], [45.25, true, '45.25', 'Manuell festgelegt']);
  await page.click('#double');
  await page.evaluate(typeInto, 'key', 'C# Minor', 'change');
  state = await page.evaluate(editorState);
  assert.deepEqual(state, {
    ...analysed,
    track: { status: 'ready', bpm: 90.5, bpmManual: true, key: 'C# Minor', keyManual: true },
    row: '90.5 BPM · C# Minor',
    fields: { bpm: '90.5', key: 'C# Minor', tempoStatus: 'Manuell festgelegt', keyStatus: 'Manuell festgelegt' },
  });

  // The button re-queues the track; the queue takes it at once, and its controls wait.
  await page.click('#reanalyze');
  state = await page.evaluate(editorState);
  assert.deepEqual([state.track.status, state.reanalyze, state.disabled], ['analyzing', 'Analyse läuft …', ['bpm', 'key', 'half', 'double', 'reanalyze', 'remove']]);
  await pollUntil(() => page.evaluate(settled, 1), { timeoutMs: PREPARED_MS, intervalMs: 250, what: 'the track analysed again' });
  // The analysis replaces the manual values, and their ratings come back.
  assert.deepEqual(await page.evaluate(editorState), analysed);
});
