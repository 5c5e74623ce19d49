import assert from 'node:assert/strict';
import { test } from 'node:test';
import { encodeWav } from '../../desktop-dist/audio.js';
import { readAcid, readFmt, readInfo, readWav, samples24 } from './support/riff.mjs';

const floats = (...values) => Float32Array.from(values);
const hex = (bytes) => Buffer.from(bytes).toString('hex');

function metadata(overrides = {}) {
  return {
    includeAcid: true,
    exactLoop: true,
    rootMidi: 69,
    beats: 16,
    meterNumerator: 4,
    meterDenominator: 4,
    tempo: 128,
    key: 'A Minor',
    software: 'Brelvane',
    name: 'Loops',
    profile: 'universal',
    sampleRate: 44100,
    startSample: 1234,
    ...overrides,
  };
}

test('the file layout follows the channel count, the frames from start and the pad byte', () => {
  const cases = [
    { what: 'mono, 3 frames from start 2', channels: [new Float32Array(5)], start: 2, length: 54, riffSize: 46, dataSize: 9 },
    { what: 'stereo, 2 frames', channels: [new Float32Array(2), new Float32Array(2)], start: 0, length: 56, riffSize: 48, dataSize: 12 },
    { what: 'start = length - 1 writes one frame', channels: [new Float32Array(7)], start: 6, length: 48, riffSize: 40, dataSize: 3 },
  ];
  for (const { what, channels, start, length, riffSize, dataSize } of cases) {
    const rate = 22050;
    const bytes = encodeWav(channels, rate, start);
    const wav = readWav(bytes);
    assert.equal(bytes.length, length, what);
    assert.deepEqual([wav.riff, wav.riffSize, wav.wave], ['RIFF', riffSize, 'WAVE'], what);
    assert.deepEqual(wav.chunks.map((found) => [found.id, found.offset, found.size]), [['fmt ', 12, 16], ['data', 36, dataSize]], what);
    const blockAlign = channels.length * 3;
    assert.deepEqual(readFmt(wav.chunk('fmt ').body), { formatTag: 1, channels: channels.length, rate, byteRate: rate * blockAlign, blockAlign, bits: 24 }, what);
    if (dataSize % 2) assert.equal(bytes.at(-1), 0, `${what}: pad byte`);
  }
});

test('samples are clipped, scaled by sign and rounded with halves toward +∞', () => {
  const cases = [
    { sample: 1, bytes: 'ffff7f' },
    { sample: 1.5, bytes: 'ffff7f' },
    { sample: -1, bytes: '000080' },
    { sample: -1.5, bytes: '000080' },
    { sample: 0, bytes: '000000' },
    { sample: NaN, bytes: '000000' },
    { sample: 0.5, bytes: '000040' }, // 4,194,303.5 rounds up to 0x400000
    { sample: -3 / 2 ** 24, bytes: 'ffffff' }, // -1.5 rounds up to -1
  ];
  const bytes = encodeWav([Float32Array.from(cases, ({ sample }) => sample)], 48000);
  const data = readWav(bytes).chunk('data').body;
  cases.forEach(({ sample, bytes: expected }, i) => assert.equal(hex(data.subarray(i * 3, i * 3 + 3)), expected, `sample ${sample}`));
});

test('stereo frames interleave channel 0 then channel 1', () => {
  const bytes = encodeWav([floats(0.25, 1), floats(-1, 0)], 44100);
  assert.deepEqual(samples24(readWav(bytes).chunk('data').body), [2097152, -8388608, 8388607, 0]);
});

test('headroom lowers a louder peak from start to the target and never raises', () => {
  const cases = [
    { what: '-6 on peak 1.0', headroomDb: -6, channels: [floats(1, -0.5)], expected: [4204263, -2102132] },
    { what: '-8 on peak 1.0', headroomDb: -8, channels: [floats(0, 1)], expected: [0, 3339565] },
    { what: 'a negative peak counts by its size', headroomDb: -6, channels: [floats(-1)], expected: [-4204263] },
    { what: 'a peak above full scale counts before clipping', headroomDb: -6, channels: [floats(0.5), floats(2)], expected: [1051066, 4204263] },
    { what: 'a quieter track keeps its level', headroomDb: -6, channels: [floats(0.25)], expected: [2097152] },
    { what: 'a silent track keeps gain 1', headroomDb: -8, channels: [floats(0, 0)], expected: [0, 0] },
    { what: 'a peak before start does not count', headroomDb: -6, channels: [floats(1, 0.25)], start: 1, expected: [2097152] },
    { what: 'a headroom that is not a number counts as 0', headroomDb: 'abc', channels: [floats(1)], expected: [8388607] },
    { what: 'NaN counts as 0', headroomDb: NaN, channels: [floats(1)], expected: [8388607] },
    { what: 'an infinite sample stays out of the peak and is written at full scale', headroomDb: -6, channels: [floats(Infinity, 0.5, -Infinity, -1)], expected: [8388607, 2102131, -8388608, -4204263] },
    { what: 'a NaN sample stays out of the peak and is written as 0', headroomDb: -6, channels: [floats(NaN, 1)], expected: [0, 4204263] },
  ];
  for (const { what, headroomDb, channels, start = 0, expected } of cases) {
    assert.deepEqual(samples24(readWav(encodeWav(channels, 44100, start, headroomDb)).chunk('data').body), expected, what);
  }
});

test('refusals come in the order channels, cut point, lengths, headroom, size', () => {
  const mono = [new Float32Array(4)];
  const cases = [
    { what: 'no channel', args: [[], 44100], message: 'Nur Mono oder Stereo wird unterstützt.' },
    { what: 'three channels before a bad start', args: [[...mono, ...mono, ...mono], 44100, 9], message: 'Nur Mono oder Stereo wird unterstützt.' },
    { what: 'start = length', args: [mono, 44100, 4], message: 'Ungültiger Schnittpunkt.' },
    { what: 'negative start', args: [mono, 44100, -1], message: 'Ungültiger Schnittpunkt.' },
    { what: 'fractional start', args: [mono, 44100, 1.5], message: 'Ungültiger Schnittpunkt.' },
    { what: 'bad start before unequal lengths', args: [[new Float32Array(2), new Float32Array(3)], 44100, 2], message: 'Ungültiger Schnittpunkt.' },
    { what: 'unequal lengths before a bad headroom', args: [[new Float32Array(2), new Float32Array(3)], 44100, 0, -3], message: 'Audiokanäle haben unterschiedliche Längen.' },
    { what: 'headroom -3', args: [mono, 44100, 0, -3], message: 'Ungültiger Headroom-Wert.' },
    // An array-like of the right length is enough: the size is refused before anything is read or allocated.
    { what: 'RIFF size above 4 GiB - 1', args: [[{ length: 1_431_655_753 }], 44100], message: 'Die WAV ist zu groß.' },
  ];
  for (const { what, args, message } of cases) assert.throws(() => encodeWav(...args), { message }, what);
});

test('metadata chunks stand between fmt and data, acid only when asked for', () => {
  const cases = [
    { what: 'no metadata', metadata: null, ids: ['fmt ', 'data'] },
    { what: 'includeAcid false', metadata: metadata({ includeAcid: false }), ids: ['fmt ', 'LIST', 'data'] },
    { what: 'includeAcid true', metadata: metadata(), ids: ['fmt ', 'acid', 'LIST', 'data'] },
  ];
  for (const { what, metadata: record, ids } of cases) {
    const bytes = encodeWav([new Float32Array(3)], 44100, 0, 0, record);
    const wav = readWav(bytes);
    assert.deepEqual(wav.chunks.map((found) => found.id), ids, what);
    const extras = wav.chunks.filter((found) => found.id === 'acid' || found.id === 'LIST');
    const extraSize = extras.reduce((size, found) => size + 8 + found.size + (found.size % 2), 0);
    assert.equal(wav.chunk('data').offset, 36 + extraSize, what);
    assert.equal(wav.riffSize, 36 + extraSize + 9 + 1, what);
    assert.equal(bytes.length, wav.riffSize + 8, what);
    if (record?.includeAcid) assert.equal(wav.chunk('acid').size, 24, what);
    assert.equal((wav.chunk('LIST')?.size ?? 0) % 2, 0, `${what}: LIST is never padded`);
  }
});

test('the acid chunk carries flags, root note, beats, meter and the unrounded tempo', () => {
  const base = { unknown: 0x8000, reserved: 0, beats: 16, meterDenominator: 4, meterNumerator: 4, tempo: 128 };
  const cases = [
    { what: 'exact loop in A Minor', record: {}, acid: { flags: 0x16, rootNote: 69 } },
    { what: 'one-shot keeps its root note', record: { exactLoop: false }, acid: { flags: 0x11, rootNote: 69 } },
    { what: 'exact loop without root note', record: { rootMidi: null }, acid: { flags: 0x14, rootNote: 0 } },
    { what: 'beats rounded', record: { beats: 15.5 }, acid: { beats: 16 } },
    { what: 'zero beats', record: { beats: 0 }, acid: { beats: 1 } },
    { what: 'missing beats', record: { beats: undefined }, acid: { beats: 1 } },
    { what: 'beats capped', record: { beats: 2 ** 40 }, acid: { beats: 0xffffffff } },
    { what: 'meter denominator first', record: { meterNumerator: 3, meterDenominator: 8 }, acid: { meterDenominator: 8, meterNumerator: 3 } },
    { what: 'missing meter', record: { meterNumerator: 0, meterDenominator: undefined }, acid: { meterDenominator: 4, meterNumerator: 4 } },
    { what: 'tempo not rounded to two decimals', record: { tempo: 120.125 }, acid: { tempo: 120.125 } },
    { what: 'tempo as the nearest 32-bit float', record: { tempo: 120.123 }, acid: { tempo: Math.fround(120.123) } },
    { what: 'tempo that is not a number', record: { tempo: NaN }, acid: { tempo: 0 } },
  ];
  for (const { what, record, acid } of cases) {
    const bytes = encodeWav([new Float32Array(2)], 44100, 0, 0, metadata(record));
    assert.deepEqual(readAcid(readWav(bytes).chunk('acid').body), { flags: 0x16, rootNote: 69, ...base, ...acid }, what);
  }
});

test('INFO entries are NUL-terminated single-byte texts padded to even sizes', () => {
  const bytes = encodeWav([new Float32Array(2)], 44100, 0, 0, metadata());
  const list = readWav(bytes).chunk('LIST');
  const info = readInfo(list.body);
  assert.equal(info.form, 'INFO');
  assert.deepEqual(Object.keys(info.entries), ['ISFT', 'INAM', 'IKEY', 'ICMT']);
  assert.deepEqual(info.entries.ISFT, { size: 9, terminated: true, text: 'Brelvane', taken: 18 });
  assert.deepEqual(info.entries.INAM, { size: 6, terminated: true, text: 'Loops', taken: 14 });
  assert.equal(info.entries.ICMT.text, 'DAW=universal; BPM=128; KEY=A Minor; SAMPLE_RATE=44100; SAMPLE_0=1234; LOOP=yes');
  const taken = Object.values(info.entries).reduce((size, entry) => size + entry.taken, 0);
  assert.equal(list.size, 4 + taken);
});

test('INFO texts: defaults, key and tempo texts, single-byte conversion', () => {
  const cases = [
    { what: 'umlaut split off', record: { name: 'Käse' }, entry: 'INAM', text: 'Ka?se' },
    { what: 'empty name', record: { name: '' }, entry: 'INAM', text: 'Track' },
    { what: 'missing name', record: { name: null }, entry: 'INAM', text: 'Track' },
    { what: 'ligature', record: { name: 'ﬁle' }, entry: 'INAM', text: 'file' },
    { what: 'ellipsis', record: { name: 'a…' }, entry: 'INAM', text: 'a...' },
    { what: 'superscript', record: { name: 'x²' }, entry: 'INAM', text: 'x2' },
    { what: 'CJK', record: { name: '日本' }, entry: 'INAM', text: '??' },
    { what: 'tab', record: { name: 'a\tb' }, entry: 'INAM', text: 'a?b' },
    { what: 'outside the BMP: two units', record: { name: '🎵' }, entry: 'INAM', text: '??' },
    { what: 'empty software', record: { software: '' }, entry: 'ISFT', text: 'Brelvane' },
    { what: 'key and tempo', record: { tempo: 120.125 }, entry: 'IKEY', text: 'A Minor - 120.13 BPM' },
    { what: 'tempo only', record: { key: '' }, entry: 'IKEY', text: '128 BPM' },
    { what: 'key only', record: { tempo: 0 }, entry: 'IKEY', text: 'A Minor' },
    { what: 'neither', record: { key: '', tempo: NaN }, entry: 'IKEY', text: '' },
    { what: 'empty key', record: { key: '', exactLoop: false, tempo: 120.005 }, entry: 'ICMT', text: 'DAW=universal; BPM=120; KEY=unknown; SAMPLE_RATE=44100; SAMPLE_0=1234; LOOP=no' },
  ];
  for (const { what, record, entry, text } of cases) {
    const info = readInfo(readWav(encodeWav([new Float32Array(2)], 44100, 0, 0, metadata(record))).chunk('LIST').body);
    assert.equal(info.entries[entry].text, text, what);
    assert.equal(info.entries[entry].size, text.length + 1, `${what}: size`);
  }
});
