// The decoding step in each engine, on files made by sox and ffmpeg and chosen through the
// page's file input: every accepted format at its own rate and channel count with Sample 0
// at the tone's onset, every refusal with its text and the rest of the session unchanged,
// and damaged files that end in their error text, never in a hang or a silent success.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { after, before } from 'node:test';
import { MP3_MESSAGE, mp3Gapless } from '../../desktop-dist/audio.js';
import { CHANNELS_MESSAGE, DURATION_MESSAGE, RATE_MESSAGE, UNKNOWN_FORMAT_MESSAGE } from '../../desktop-dist/format-probe.js';
import { MEMORY_BUDGET_BYTES, MEMORY_MESSAGE } from '../../desktop-dist/session.js';
import { DAMAGED_MESSAGE } from '../../desktop-dist/track-decoding.js';
import {
  bitFlipped,
  claimingWav,
  fixtureFolder,
  framelessWav,
  isFrameStream,
  makeFormatFiles,
  makeLimitFiles,
  onsetFrame,
  pipedWav,
  readBytes,
  soxFrames,
  truncated,
  writeBytes,
} from '../web/support/audio-files.mjs';
import { forEachEngine } from './harness/engines.mjs';
import { holdQueue } from './hold-queue.mjs';

const fixtures = fixtureFolder('intake-decoding');
let formats;
let limits;
let longMp3;

before(() => {
  formats = makeFormatFiles(fixtures);
  limits = makeLimitFiles(fixtures);
  // 21 minutes: an MP3's length is known only once it is decoded.
  longMp3 = fixtures.file('long.mp3');
  execFileSync('ffmpeg', ['-nostdin', '-loglevel', 'error', '-f', 'lavfi', '-i', 'anullsrc=r=8000:cl=mono', '-t', '1260', '-c:a', 'libmp3lame', '-b:a', '8k', longMp3]);
});
after(() => fixtures.remove());

const SESSION_LIMIT = 12;
// A decoding step that has not settled by then counts as a hang.
const HANG_MS = 30_000;

function batches(list) {
  const result = [];
  for (let i = 0; i < list.length; i += SESSION_LIMIT) result.push(list.slice(i, i + SESSION_LIMIT));
  return result;
}

// Runs the decoding step for every track of the session that has no audio yet, in list
// order, and reports each track's outcome.
function decodeSession(hangMs) {
  return Promise.all([import('./app.js'), import('./track-decoding.js')]).then(async ([app, { decodeTrack }]) => {
    const outcomes = [];
    for (const track of app.tracks.filter((entry) => !entry.buffer)) {
      let timer;
      const hang = new Promise((resolve, reject) => {
        timer = setTimeout(() => reject(new Error(`no answer within ${hangMs} ms`)), hangMs);
      });
      try {
        await Promise.race([decodeTrack(track, app.tracks), hang]);
        const { buffer } = track;
        outcomes.push({
          name: track.file.name,
          rate: buffer.sampleRate,
          channels: buffer.numberOfChannels,
          length: buffer.length,
          start: track.start,
          silent: track.silent,
          format: track.format,
        });
      } catch (error) {
        outcomes.push({ name: track.file.name, error: error.message, buffer: Boolean(track.buffer) });
      } finally {
        clearTimeout(timer);
      }
    }
    return outcomes;
  });
}

// Chooses the files in the page's file input, in batches that fit a session, and decodes
// them; answers the outcomes in file order.
async function decodeChosen(page, files) {
  const outcomes = [];
  for (const batch of batches(files)) {
    await page.goto('index.html');
    await page.evaluate(holdQueue);
    await page.setInputFiles('#files', batch);
    outcomes.push(...(await page.evaluate(decodeSession, HANG_MS)));
  }
  return outcomes;
}

const LABELS = { wav: 'WAV', Wave: 'WAVE', flac: 'FLAC', ogg: 'OGG', oga: 'OGA', opus: 'OPUS', m4a: 'M4A', aac: 'AAC', MP3: 'MP3', mp3: 'MP3' };
const ending = (name) => name.split('.').pop();

forEachEngine('every accepted format decodes at its own rate and channel count, Sample 0 at the onset', async (page) => {
  const outcomes = await decodeChosen(page, formats.map((entry) => entry.file));
  for (const [i, entry] of formats.entries()) {
    const outcome = outcomes[i];
    assert.equal(outcome.error, undefined, `${entry.name}: ${outcome.error}`);
    const truth = onsetFrame(entry.rate) + entry.priming;
    const off = Math.abs(outcome.start - truth);
    assert.ok(off <= 0.002 * entry.rate, `${entry.name}: Sample 0 at ${outcome.start}, the onset at ${truth} (${((off / entry.rate) * 1000).toFixed(2)} ms)`);
    assert.deepEqual(
      { rate: outcome.rate, channels: outcome.channels, silent: outcome.silent, format: outcome.format },
      { rate: entry.rate, channels: entry.channels, silent: false, format: LABELS[ending(entry.name)] },
      entry.name,
    );
    // An MP3 is cut to its encoder's extent whatever the engine's decoder hands out.
    if (/\.mp3$/i.test(entry.name)) assert.equal(outcome.length, entry.rate, `${entry.name} length`);
  }
});

// Damaged files and what each ends in: the first step that notices the damage decides.
// Half of a file whose container the probe cannot read without its end is refused there,
// half of an Opus stream by the decoders of both engines; half of any other file opens
// with what it holds (below).
const HALF_REFUSED = { ogg: UNKNOWN_FORMAT_MESSAGE, oga: UNKNOWN_FORMAT_MESSAGE, m4a: UNKNOWN_FORMAT_MESSAGE, opus: DAMAGED_MESSAGE };

function damagedCases() {
  const cases = [];
  for (const entry of formats) {
    const bytes = readBytes(entry.file);
    const unreadable = /\.mp3$/i.test(entry.name) ? MP3_MESSAGE : UNKNOWN_FORMAT_MESSAGE;
    const write = (label, damaged) => writeBytes(fixtures.file(`${label}-${entry.name}`), damaged);
    cases.push(
      { file: write('empty', new Uint8Array(0)), message: unreadable },
      { file: write('flipped', bitFlipped(bytes, isFrameStream(entry.name))), message: unreadable },
    );
    const refused = HALF_REFUSED[ending(entry.name)];
    if (refused) cases.push({ file: write('half', truncated(bytes)), message: refused });
  }
  const text = new TextEncoder().encode('just some notes, not audio\n'.repeat(20));
  cases.push(
    { file: writeBytes(fixtures.file('notes.mp3'), text), message: MP3_MESSAGE },
    // Some engines decode it to no audio at all instead of failing.
    { file: framelessWav(fixtures.file('frameless.wav')), message: DAMAGED_MESSAGE },
  );
  return cases;
}

forEachEngine('damaged files end in their error text and keep no audio', async (page) => {
  const cases = damagedCases();
  const outcomes = await decodeChosen(page, cases.map((entry) => entry.file));
  const found = outcomes.map((outcome) => `${outcome.name}: ${outcome.error ?? 'decoded'}${outcome.buffer ? ' (with audio)' : ''}`);
  const expected = cases.map((entry, i) => `${outcomes[i].name}: ${entry.message}`);
  assert.deepEqual(found, expected);
});

// Files that hold less than their header says: a WAV that SoX wrote to a pipe (sizes of
// about 2 GiB), one whose header claims 30 minutes, and half of every file whose probe can
// still read it (an interrupted download). Each opens with the audio it holds.
function shortFileCases() {
  const byName = (name) => formats.find((entry) => entry.name === name);
  const wav = byName('pcm16.wav');
  const cases = [
    { ...wav, label: 'piped', file: pipedWav(wav.file, fixtures.file('piped.wav')) },
    { ...wav, label: 'claims 30 minutes', file: writeBytes(fixtures.file('claims.wav'), claimingWav(readBytes(wav.file), 30 * 60 * 44100 * 4)) },
  ];
  for (const entry of formats.filter((format) => !HALF_REFUSED[ending(format.name)])) {
    cases.push({ ...entry, label: 'half', file: writeBytes(fixtures.file(`half-${entry.name}`), truncated(readBytes(entry.file))) });
  }
  // The frames each holds, where a reader outside the engines can tell: SoX for WAV and FLAC,
  // the encoder's extent up to the last whole frame for an MP3.
  return cases.map((entry) => {
    if (/\.(wav|wave|flac)$/i.test(entry.name)) return { ...entry, frames: soxFrames(entry.file, entry.channels) };
    if (/\.mp3$/i.test(entry.name)) return { ...entry, frames: mp3Gapless(readBytes(entry.file)).length };
    return entry;
  });
}

forEachEngine('files that hold less than their header says open with the audio they hold', async (page) => {
  const cases = shortFileCases();
  const outcomes = await decodeChosen(page, cases.map((entry) => entry.file));
  for (const [i, entry] of cases.entries()) {
    const outcome = outcomes[i];
    const what = `${entry.label} ${entry.name}`;
    assert.equal(outcome.error, undefined, `${what}: ${outcome.error}`);
    assert.deepEqual([outcome.rate, outcome.channels, outcome.silent], [entry.rate, entry.channels, false], what);
    const truth = onsetFrame(entry.rate) + entry.priming;
    assert.ok(Math.abs(outcome.start - truth) <= 0.002 * entry.rate, `${what}: Sample 0 at ${outcome.start}, the onset at ${truth}`);
    if (entry.frames !== undefined) assert.equal(outcome.length, entry.frames, `${what}: length`);
    else assert.ok(outcome.length > truth && outcome.length < entry.rate, `${what}: length ${outcome.length}`);
  }
});

// 24-bit mono with an odd sample count has an odd data chunk and its pad byte.
forEachEngine('24-bit mono WAVs of odd and even length decode to the frames they hold', async (page) => {
  const cases = [4411, 4410].map((frames) => {
    const file = fixtures.file(`mono24-${frames}.wav`);
    execFileSync('sox', ['-D', '-r', '44100', '-c', '1', '-n', '-b', '24', file, 'synth', `${frames}s`, 'sine', '440', 'vol', '0.9']);
    const raw = execFileSync('sox', ['-D', file, '-t', 'f32', '-']);
    return { file, samples: [...new Float32Array(raw.buffer, raw.byteOffset, raw.length / 4)] };
  });
  await page.goto('index.html');
  await page.evaluate(holdQueue);
  await page.setInputFiles('#files', cases.map((entry) => entry.file));
  const decoded = await page.evaluate(() =>
    Promise.all([import('./app.js'), import('./track-decoding.js')]).then(async ([app, { decodeTrack }]) => {
      const samples = [];
      for (const track of app.tracks) {
        await decodeTrack(track, app.tracks);
        samples.push([track.buffer.numberOfChannels, [...track.buffer.getChannelData(0)]]);
      }
      return samples;
    }),
  );
  assert.deepEqual(decoded, cases.map((entry) => [1, entry.samples]));
});

// What the page shows of the session, and each track's audio as far as the tests can tell.
function sessionState() {
  return import('./app.js').then((app) => ({
    selected: app.selected,
    count: document.getElementById('count').textContent,
    rows: document.getElementById('tracks').textContent,
    tracks: app.tracks.map((track) => ({
      id: track.id,
      name: track.file.name,
      status: track.status,
      audio: track.buffer ? [track.buffer.length, track.buffer.numberOfChannels, track.buffer.sampleRate] : null,
      start: track.start,
      silent: track.silent,
    })),
  }));
}

// Decodes the last track of the session only; answers its outcome.
function decodeLast() {
  return Promise.all([import('./app.js'), import('./track-decoding.js')]).then(async ([app, { decodeTrack }]) => {
    const track = app.tracks.at(-1);
    try {
      await decodeTrack(track, app.tracks);
      return { decoded: track.buffer.length };
    } catch (error) {
      return { error: error.message, audio: Boolean(track.buffer) };
    }
  });
}

forEachEngine('refusals after the intake leave the rest of the session unchanged', async (page) => {
  await page.goto('index.html');
  await page.evaluate(holdQueue);
  const good = formats.find((entry) => entry.name === 'pcm16.wav').file;
  await page.setInputFiles('#files', [good]);
  assert.deepEqual(await page.evaluate(decodeLast), { decoded: 44100 });

  const messages = { rate: RATE_MESSAGE, channels: CHANNELS_MESSAGE, duration: DURATION_MESSAGE };
  const cases = [
    ...limits.map((entry) => ({ file: entry.file, outcome: entry.limit ? { error: messages[entry.limit], audio: false } : null })),
    { file: longMp3, outcome: { error: DURATION_MESSAGE, audio: false } },
  ];
  for (const { file, outcome } of cases) {
    const before = await page.evaluate(sessionState);
    await page.setInputFiles('#files', [file]);
    const result = await page.evaluate(decodeLast);
    if (outcome) {
      assert.deepEqual(result, outcome, file);
      const afterwards = await page.evaluate(sessionState);
      // The refused track stays in the list, without audio, until it is removed.
      assert.deepEqual(afterwards.tracks.slice(0, -1), before.tracks, file);
      assert.equal(afterwards.selected, before.selected, file);
    } else {
      assert.ok(result.decoded > 0, `${file}: ${JSON.stringify(result)}`);
    }
  }
});

forEachEngine('a file that does not fit the session memory is refused; reaching the budget exactly fits', async (page) => {
  await page.goto('index.html');
  await page.evaluate(holdQueue);
  const good = formats.find((entry) => entry.name === 'pcm16.wav').file; // 44,100 stereo frames
  const exactFillerFrames = (MEMORY_BUDGET_BYTES - 44100 * 2 * 4) / 8;
  // A decoded stereo track that leaves 8 bytes too little for the file.
  await page.evaluate(async (frames) => {
    const [app, session] = await Promise.all([import('./app.js'), import('./session.js')]);
    const filler = session.createTrack(new File([], 'filler.wav'), 'filler');
    app.tracks.push({ ...filler, status: 'ready', buffer: { length: frames, numberOfChannels: 2, sampleRate: 44100 } });
  }, exactFillerFrames + 1);
  await page.setInputFiles('#files', [good]);
  const before = await page.evaluate(sessionState);
  assert.deepEqual(await page.evaluate(decodeLast), { error: MEMORY_MESSAGE, audio: false });
  assert.deepEqual(await page.evaluate(sessionState), before);

  await page.evaluate(async (frames) => {
    const app = await import('./app.js');
    app.tracks[0].buffer = { ...app.tracks[0].buffer, length: frames };
  }, exactFillerFrames);
  await page.setInputFiles('#files', [good]);
  assert.deepEqual(await page.evaluate(decodeLast), { decoded: 44100 });
});
