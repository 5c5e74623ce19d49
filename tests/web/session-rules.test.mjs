// The session's rules: accepted names, the intake's three tests in their order, the export
// test, the memory budget and the selection after a removal.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { AUDIO_EXTENSION, audioBasename } from '../../desktop-dist/audio.js';
import {
  FORMAT_MESSAGE,
  MAX_FILE_BYTES,
  MEMORY_BUDGET_BYTES,
  SESSION_FULL_MESSAGE,
  SIZE_MESSAGE,
  admitFiles,
  canExport,
  createTrack,
  firstDecodedId,
  fitsMemoryBudget,
} from '../../desktop-dist/session.js';
import { userName } from '../../desktop-dist/toast.js';

test('accepted endings in any letter case, with the ending as the format label', () => {
  const cases = [
    ['Loop.MP3', 'MP3', 'Loop'],
    ['take.Wave', 'Wave', 'take'],
    ['a.wav', 'wav', 'a'],
    ['b.flac', 'flac', 'b'],
    ['c.ogg', 'ogg', 'c'],
    ['d.OGA', 'OGA', 'd'],
    ['e.opus', 'opus', 'e'],
    ['f.m4a', 'm4a', 'f'],
    ['g.aac', 'aac', 'g'],
    ['mix.final.flac', 'flac', 'mix.final'],
    ['take.mp3.wav', 'wav', 'take.mp3'],
    ['notes.txt', null, 'notes.txt'],
    ['song.aiff', null, 'song.aiff'],
    ['song.mp3.txt', null, 'song.mp3.txt'],
    ['wav', null, 'wav'],
    ['song.mp3 ', null, 'song.mp3 '],
    ['song.mp4', null, 'song.mp4'],
    ['song.wavx', null, 'song.wavx'],
  ];
  for (const [name, ending, basename] of cases) {
    assert.equal(name.match(AUDIO_EXTENSION)?.[1] ?? null, ending, name);
    assert.equal(audioBasename(name), basename, name);
  }
});

const file = (name, size = 1000) => ({ name, size });
const names = (files) => files.map((entry) => entry.name);
// The size refusal names the file apart from its message, which alone is translated.
const tooLarge = (name) => [userName(name), ': ', SIZE_MESSAGE];

test('intake: name, then size, then the count; a full session stops the look at the rest', () => {
  const cases = [
    ['accepted names', 0, [file('Loop.MP3'), file('take.Wave')], ['Loop.MP3', 'take.Wave'], []],
    ['refused names', 0, [file('notes.txt'), file('song.aiff'), file('ok.flac')], ['ok.flac'], [FORMAT_MESSAGE, FORMAT_MESSAGE]],
    ['exactly 250 MB', 0, [file('big.wav', MAX_FILE_BYTES)], ['big.wav'], []],
    ['one byte more', 0, [file('big.wav', 262144001)], [], [tooLarge('big.wav')]],
    ['11 + three', 11, [file('a.mp3'), file('b.mp3'), file('notes.txt')], ['a.mp3'], [SESSION_FULL_MESSAGE]],
    ['12 + a text file', 12, [file('notes.txt')], [], [FORMAT_MESSAGE]],
    ['12 + an oversized file', 12, [file('big.wav', MAX_FILE_BYTES + 1)], [], [tooLarge('big.wav')]],
    ['12 + refusals first', 12, [file('x.doc'), file('a.wav'), file('y.doc')], [], [FORMAT_MESSAGE, SESSION_FULL_MESSAGE]],
    ['the same file twice', 0, [file('a.wav'), file('a.wav')], ['a.wav', 'a.wav'], []],
    ['nothing', 3, [], [], []],
  ];
  for (const [label, count, files, admitted, messages] of cases) {
    const result = admitFiles(files, count);
    assert.deepEqual({ admitted: names(result.admitted), messages: result.messages }, { admitted, messages }, label);
  }
  assert.equal(MAX_FILE_BYTES, 250 * 1024 * 1024);
});

test('a new track', () => {
  const chosen = file('a.wav');
  assert.deepEqual(createTrack(chosen, 'id-1'), {
    id: 'id-1',
    file: chosen,
    status: 'queued',
    message: 'Wartet auf Analyse',
    progress: 0,
    threshold: -60,
    start: 0,
    key: '',
    bpm: 0,
    loopEnabled: false,
    loopStart: 0,
    loopEnd: 0,
    loopBars: 4,
    waveZoom: 0,
  });
});

const buffer = (length, numberOfChannels = 2) => ({ length, numberOfChannels });
const exportable = { status: 'ready', bpm: 120, key: 'A Minor', start: 0, buffer: buffer(1000) };

test('exportable: decoded, ready or failed, 20 to 400 BPM, a key, Sample 0 inside the audio', () => {
  const cases = [
    [{}, true],
    [{ status: 'error' }, true],
    [{ status: 'queued' }, false],
    [{ status: 'decoding' }, false],
    [{ status: 'analyzing' }, false],
    [{ buffer: undefined }, false],
    [{ bpm: 20 }, true],
    [{ bpm: 400 }, true],
    [{ bpm: 19.99 }, false],
    [{ bpm: 400.01 }, false],
    [{ bpm: 0 }, false],
    [{ key: '' }, false],
    [{ start: 999 }, true],
    [{ start: 1000 }, false],
    [{ start: -1 }, false],
    [{ start: 1.5 }, false],
  ];
  for (const [change, expected] of cases) assert.equal(canExport({ ...exportable, ...change }), expected, JSON.stringify(change));
  assert.equal(canExport(null), false);
  assert.equal(canExport(undefined), false);
});

const MINUTES_20_AT_44100 = 20 * 60 * 44100;

test('memory budget: 4 bytes per sample value over the decoded tracks in the list', () => {
  assert.equal(MEMORY_BUDGET_BYTES, 400 * 1024 * 1024);
  const mono20 = { buffer: buffer(MINUTES_20_AT_44100, 1) }; // 211,680,000 bytes
  const cases = [
    ['20 min stereo in an empty session (423,360,000 bytes)', [], buffer(MINUTES_20_AT_44100, 2), false],
    ['20 min mono in an empty session', [], buffer(MINUTES_20_AT_44100, 1), true],
    ['a second 20 min mono', [mono20], buffer(MINUTES_20_AT_44100, 1), false],
    ['tracks without audio count nothing', [{}, { status: 'error' }], buffer(MINUTES_20_AT_44100, 1), true],
    ['reaching the budget exactly', [{ buffer: buffer(MEMORY_BUDGET_BYTES / 8 - 10, 2) }], buffer(20, 1), true],
    ['one frame more', [{ buffer: buffer(MEMORY_BUDGET_BYTES / 8 - 10, 2) }], buffer(21, 1), false],
  ];
  for (const [label, tracks, decoded, fits] of cases) assert.equal(fitsMemoryBudget(tracks, decoded), fits, label);
});

test('after a removal the first decoded track in list order is selected', () => {
  const tracks = [{ id: 'a' }, { id: 'b', buffer: buffer(1) }, { id: 'c' }, { id: 'd', buffer: buffer(1) }];
  assert.equal(firstDecodedId(tracks), 'b');
  assert.equal(firstDecodedId([{ id: 'a' }]), null);
  assert.equal(firstDecodedId([]), null);
});
