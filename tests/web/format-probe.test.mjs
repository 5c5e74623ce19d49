// Format probing on files made by sox and ffmpeg: the rate to decode at, the format label,
// the limits tested before decoding, and files that hold less than they declare.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { MP3_MESSAGE } from '../../desktop-dist/audio.js';
import { CHANNELS_MESSAGE, DURATION_MESSAGE, RATE_MESSAGE, UNKNOWN_FORMAT_MESSAGE, probeFormat } from '../../desktop-dist/format-probe.js';
import { bitFlipped, fixtureFolder, isFrameStream, makeFormatFiles, makeLimitFiles, readBytes, truncated } from './support/audio-files.mjs';

const fixtures = fixtureFolder('probe');
let formats;
let limits;

before(() => {
  formats = makeFormatFiles(fixtures);
  limits = makeLimitFiles(fixtures);
});
after(() => fixtures.remove());

const LABELS = { wav: 'WAV', Wave: 'WAVE', flac: 'FLAC', ogg: 'OGG', oga: 'OGA', opus: 'OPUS', m4a: 'M4A', aac: 'AAC', MP3: 'MP3', mp3: 'MP3' };

async function probe(name, bytes) {
  const track = { file: { name } };
  try {
    return { ...(await probeFormat(track, bytes)), format: track.format };
  } catch (error) {
    return { error: error.message, format: track.format };
  }
}

test('every accepted format gives its own rate and its label', async () => {
  for (const entry of formats) {
    const result = await probe(entry.name, readBytes(entry.file));
    assert.equal(result.error, undefined, entry.name);
    assert.equal(result.rate, entry.rate, entry.name);
    assert.equal(result.format, LABELS[entry.name.split('.').pop()], entry.name);
  }
});

test('an MP3 declares its gapless extent; other files the duration of the tone', async () => {
  for (const entry of formats) {
    const result = await probe(entry.name, readBytes(entry.file));
    if (/\.mp3$/i.test(entry.name)) {
      assert.equal(result.gapless.length, entry.rate, entry.name);
      assert.equal(result.gapless.skip, 1105, entry.name);
    } else if (!entry.name.endsWith('.aac')) {
      // Encoders may count their priming in the declared duration.
      assert.ok(Math.abs(result.seconds - 1) < 0.05, `${entry.name}: ${result.seconds}`);
    }
  }
});

test('limits before decoding: rate 8–96 kHz, at most 20 minutes, mono or stereo', async () => {
  const messages = { rate: RATE_MESSAGE, duration: DURATION_MESSAGE, channels: CHANNELS_MESSAGE };
  for (const entry of limits) {
    const result = await probe(entry.name, readBytes(entry.file));
    assert.equal(result.error, entry.limit ? messages[entry.limit] : undefined, entry.name);
    // The label is set before the limits are tested.
    assert.equal(result.format, LABELS[entry.name.split('.').pop()], entry.name);
  }
});

test('the rate is tested before the channel count', async () => {
  const six = readBytes(limits.find((entry) => entry.name === 'six.wav').file);
  new DataView(six.buffer, six.byteOffset).setUint32(24, 7999, true); // the fmt chunk's rate
  assert.equal((await probe('six.wav', six)).error, RATE_MESSAGE);
});

test('damaged files: zero bytes, text, a flipped bit', async () => {
  const text = new TextEncoder().encode('just some notes, not audio\n'.repeat(20));
  assert.equal((await probe('notes.mp3', text)).error, MP3_MESSAGE);
  assert.equal((await probe('notes.wav', text)).error, UNKNOWN_FORMAT_MESSAGE);
  for (const entry of formats) {
    const bytes = readBytes(entry.file);
    const unreadable = /\.mp3$/i.test(entry.name) ? MP3_MESSAGE : UNKNOWN_FORMAT_MESSAGE;
    assert.equal((await probe(entry.name, new Uint8Array(0))).error, unreadable, `${entry.name} empty`);
    assert.equal((await probe(entry.name, bitFlipped(bytes, isFrameStream(entry.name)))).error, unreadable, `${entry.name} flipped`);
  }
});

// What the probe knows of a file cut in half: the rate to decode what it holds at, and
// the length it declares, or nothing readable. An MP3's gapless extent ends with its last
// whole frame.
const HALF = {
  wav: (result, entry) => result.rate === entry.rate && result.seconds <= 1,
  Wave: (result, entry) => result.rate === entry.rate && result.seconds <= 1,
  flac: (result, entry) => result.rate === entry.rate && result.seconds === 1,
  ogg: (result) => result.error === UNKNOWN_FORMAT_MESSAGE,
  oga: (result) => result.error === UNKNOWN_FORMAT_MESSAGE,
  m4a: (result) => result.error === UNKNOWN_FORMAT_MESSAGE,
  opus: (result) => result.rate === 48000,
  aac: (result, entry) => result.rate === entry.rate,
  MP3: ({ gapless }) => gapless.skip === 1105 && gapless.total % 1152 === 0 && gapless.total < 44100 && gapless.length === gapless.total - gapless.skip,
  mp3: (result, entry) => result.rate === entry.rate,
};

test('files cut in half', async () => {
  for (const entry of formats) {
    const result = await probe(entry.name, truncated(readBytes(entry.file)));
    assert.ok(HALF[entry.name.split('.').pop()](result, entry), `${entry.name}: ${JSON.stringify(result)}`);
  }
});
