// MP3 frame probing: the sample rate from confirmed frame pairs, and the encoder's gapless
// extent, also of a file cut off inside a frame.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { MP3_MESSAGE, mp3Gapless, mp3Rate } from '../../desktop-dist/audio.js';

const VERSION_BITS = { 'MPEG-1': 3, 'MPEG-2': 2, 'MPEG-2.5': 0, reserved: 1 };
const LAYER_BITS = { III: 1, II: 2 };

// Four header bytes: sync, version, layer (no CRC), bit-rate and rate index, padding,
// channel mode (3 = mono).
function header({ version = 'MPEG-1', layer = 'III', bitrateIndex = 9, rateIndex = 0, padding = 0, mono = false } = {}) {
  return [0xff, 0xe0 | (VERSION_BITS[version] << 3) | (LAYER_BITS[layer] << 1) | 1, (bitrateIndex << 4) | (rateIndex << 2) | (padding << 1), mono ? 0xc0 : 0];
}

// Zero bytes with frame headers written at the given positions (cut off at the end).
function bytesWith(length, frames) {
  const bytes = new Uint8Array(length);
  for (const [position, fields] of frames) bytes.set(header(fields).slice(0, length - position), position);
  return bytes;
}

function id3Tag(sizeBytes, footer) {
  return [0x49, 0x44, 0x33, 4, 0, footer ? 0x10 : 0, ...sizeBytes];
}

const rejects = (bytes) => assert.throws(() => mp3Rate(bytes), { message: MP3_MESSAGE });

test('every version and rate index gives its rate, confirmed by a frame of the standard length', () => {
  // [version, rate index, bit-rate index, frame length in bytes at that bit rate]
  const cases = [
    ['MPEG-1', 0, 9, 417, 44100], // 128 kbit/s
    ['MPEG-1', 1, 9, 384, 48000],
    ['MPEG-1', 2, 14, 1440, 32000], // 320 kbit/s
    ['MPEG-2', 0, 8, 208, 22050], // 64 kbit/s
    ['MPEG-2', 1, 8, 192, 24000],
    ['MPEG-2', 2, 1, 36, 16000], // 8 kbit/s
    ['MPEG-2.5', 0, 14, 1044, 11025], // 160 kbit/s
    ['MPEG-2.5', 1, 1, 48, 12000],
    ['MPEG-2.5', 2, 1, 72, 8000],
  ];
  for (const [version, rateIndex, bitrateIndex, length, rate] of cases) {
    const fields = { version, rateIndex, bitrateIndex };
    assert.equal(mp3Rate(bytesWith(length + 100, [[0, fields], [length, fields]])), rate, `${version} index ${rateIndex}`);
    for (const wrong of [length - 1, length + 1]) rejects(bytesWith(length + 100, [[0, fields], [wrong, fields]]));
  }
});

test('the padding bit adds one byte to the frame', () => {
  const padded = { padding: 1 };
  assert.equal(mp3Rate(bytesWith(1000, [[0, padded], [418, {}]])), 44100);
  rejects(bytesWith(1000, [[0, padded], [417, {}]]));
});

test('a confirming frame must have the same rate', () => {
  rejects(bytesWith(1000, [[0, {}], [417, { rateIndex: 1 }]]));
});

test('the scan moves on one byte at a time past an unconfirmed header', () => {
  assert.equal(mp3Rate(bytesWith(2000, [[0, {}], [5, { rateIndex: 1 }], [389, { rateIndex: 1 }]])), 48000);
});

test('refused headers: Layer II, free format, bit-rate index 15, reserved version and rate', () => {
  for (const fields of [{ layer: 'II' }, { bitrateIndex: 0 }, { bitrateIndex: 15 }, { version: 'reserved' }, { rateIndex: 3 }]) {
    // Free format and index 15 have no frame length: pairs at a plausible distance too.
    rejects(bytesWith(2000, [[0, fields], [417, fields], [834, fields]]));
  }
});

test('a lone valid header among other bytes is not enough', () => {
  const bytes = new Uint8Array(5000).fill(0x55);
  bytes.set(header(), 100);
  rejects(bytes);
});

test('short files are refused', () => {
  for (const length of [0, 1, 4]) rejects(new Uint8Array(length).fill(0xff));
  rejects(new TextEncoder().encode('just some notes, not audio\n'.repeat(20)));
});

test('an ID3v2 tag is skipped, with its footer when the flag says so', () => {
  // A 48 kHz pair right after the tag (byte 4106) and a 44.1 kHz pair from byte 4116:
  // the footer decides which one the scan meets first.
  const bytes = bytesWith(6000, [[4106, { rateIndex: 1 }], [4106 + 384, { rateIndex: 1 }], [4116, {}], [4116 + 417, {}]]);
  bytes.set(id3Tag([0, 0, 0x20, 0], true));
  assert.equal(mp3Rate(bytes), 44100);
  bytes.set(id3Tag([0, 0, 0x20, 0], false));
  assert.equal(mp3Rate(bytes), 48000);
});

test('the tag size is a synchsafe integer', () => {
  const start = 10 + (1 << 21) + (2 << 14) + (3 << 7) + 4;
  const bytes = bytesWith(start + 1000, [[start, {}], [start + 417, {}]]);
  bytes.set(id3Tag([0x81, 0x82, 0x83, 0x84], false)); // high bits ignored
  assert.equal(mp3Rate(bytes), 44100);
  // Frames hidden inside the tag do not count.
  const hidden = bytesWith(start + 1000, [[20, { rateIndex: 2 }], [20 + 576, { rateIndex: 2 }]]);
  hidden.set(id3Tag([1, 2, 3, 4], false));
  rejects(hidden);
});

test('at most 1,048,576 start positions after the start are visited', () => {
  const limit = 1048576;
  for (const [tag, first, found] of [
    [false, limit - 1, true],
    [false, limit, false],
    [true, 10 + limit - 1, true],
    [true, 10 + limit, false],
  ]) {
    const bytes = bytesWith(first + 1000, [[first, {}], [first + 417, {}]]);
    if (tag) bytes.set(id3Tag([0, 0, 0, 0], false));
    if (found) assert.equal(mp3Rate(bytes), 44100, `pair at ${first}`);
    else rejects(bytes);
  }
});

test('a frame header needs its first three bytes inside the data', () => {
  assert.equal(mp3Rate(bytesWith(417 + 3, [[0, {}], [417, {}]])), 44100);
  rejects(bytesWith(417 + 2, [[0, {}], [417, {}]]));
});

// The first frame of an encoder that writes an Info tag: header, side information, "Info",
// flags, the counts, the table of contents, quality, then the LAME extension with the
// encoder's name and, 21 bytes in, delay and padding in 12 bits each.
function infoFrame({ version = 'MPEG-1', mono = false, encoder = 'LAME3.100', frames = 40, delay = 576, padding = 1404, flags = 0x0f, tag = 'Info' } = {}) {
  const fields = { version, mono, bitrateIndex: version === 'MPEG-1' ? 9 : 8, rateIndex: 0 }; // 128 or 64 kbit/s
  const length = version === 'MPEG-1' ? 417 : 208;
  // The tag's own frame, then the frames it counts.
  const bytes = bytesWith(length * (frames + 1), Array.from({ length: frames + 1 }, (_, i) => [i * length, fields]));
  const sideInfo = version === 'MPEG-1' ? (mono ? 17 : 32) : mono ? 9 : 17;
  let p = 4 + sideInfo;
  bytes.set(new TextEncoder().encode(tag), p);
  new DataView(bytes.buffer).setUint32(p + 4, flags);
  new DataView(bytes.buffer).setUint32(p + 8, frames);
  p += 8 + [4, 4, 100, 4].reduce((sum, size, bit) => (flags & (1 << bit) ? sum + size : sum), 0);
  bytes.set(new TextEncoder().encode(encoder), p);
  bytes.set([delay >> 4, ((delay & 0x0f) << 4) | (padding >> 8), padding & 0xff], p + 21);
  return bytes;
}

test('the gapless extent of an Info tag: all frames, the leading delay and the source length', () => {
  const cases = [
    [{}, { total: 46080, skip: 1105, length: 44100 }],
    [{ encoder: 'Lavc59.37', frames: 43, padding: 960 }, { total: 49536, skip: 1105, length: 48000 }],
    [{ encoder: 'Lavf58.76', tag: 'Xing', flags: 0x01 }, { total: 46080, skip: 1105, length: 44100 }],
    [{ mono: true }, { total: 46080, skip: 1105, length: 44100 }],
    [{ version: 'MPEG-2', frames: 41, padding: 990 }, { total: 23616, skip: 1105, length: 22050 }],
    [{ version: 'MPEG-2', mono: true, frames: 16, delay: 576, padding: 640 }, { total: 9216, skip: 1105, length: 8000 }],
  ];
  for (const [fields, extent] of cases) assert.deepEqual(mp3Gapless(infoFrame(fields)), extent, JSON.stringify(fields));
});

test('no gapless extent without a tag, a frame count or a known encoder, or beyond its frames', () => {
  const noTag = bytesWith(2000, [[0, {}], [417, {}], [834, {}]]);
  for (const bytes of [
    noTag,
    infoFrame({ flags: 0x0e }),
    infoFrame({ encoder: 'Xing encoder' }),
    infoFrame({ tag: 'Nope' }),
    infoFrame({ frames: 1, delay: 576, padding: 576 }),
    infoFrame({ delay: 576, padding: 528 }),
  ]) {
    assert.equal(mp3Gapless(bytes), null);
  }
});

test('a file cut off keeps its skip; its extent ends with its last whole frame', () => {
  const whole = infoFrame(); // 40 frames after the tag's own, 417 bytes each
  assert.deepEqual(mp3Gapless(whole.subarray(0, 417 * 21 + 100)), { total: 20 * 1152, skip: 1105, length: 20 * 1152 - 1105 });
  // Cut inside the padding at the end: the source's length is the declared one.
  assert.deepEqual(mp3Gapless(whole.subarray(0, 417 * 41 - 1)), { total: 39 * 1152, skip: 1105, length: 39 * 1152 - 1105 });
  const tagged = new Uint8Array(whole.length + 128);
  tagged.set(whole);
  tagged.set(new TextEncoder().encode('TAG'), whole.length);
  assert.deepEqual(mp3Gapless(tagged), { total: 46080, skip: 1105, length: 44100 });
  // Nothing left after the skip: no extent.
  assert.equal(mp3Gapless(whole.subarray(0, 417 + 100)), null);
});
