// Small audio files made by sox and ffmpeg for the probe and decoding tests: a test tone in
// every accepted format, the damaged variants of a file, and files at the session's limits.
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';

// The tone: one second of digital silence until its onset, then a 440 Hz sine at 0.1
// (-20 dBFS) from phase 0. Quiet enough that the lossy codecs' noise before the onset stays
// below the level that Sample 0 walks back over.
const ONSET_SECONDS = 0.25;

export function onsetFrame(rate) {
  return Math.round(ONSET_SECONDS * rate);
}

function run(program, args) {
  execFileSync(program, args, { stdio: ['ignore', 'ignore', 'pipe'] });
}

// No dither: silence stays digital silence.
const sox = (...args) => run('sox', ['-D', ...args]);
const ffmpeg = (...args) => run('ffmpeg', ['-nostdin', '-loglevel', 'error', '-y', ...args]);

export function toneWav(file, rate, channels) {
  const onset = onsetFrame(rate);
  // Rate and channels set on the null input: made at the file's rate, not resampled to it.
  sox('-r', String(rate), '-c', String(channels), '-n', '-b', '24', file, 'synth', `${rate - onset}s`, 'sine', '440', 'vol', '0.1', 'pad', `${onset}s`);
}

// Each accepted format: the file's name, the tone it is made from, the rate and channel
// count it decodes to, and the frames of encoder priming that a raw stream keeps before
// the tone (a raw AAC stream cannot say how many it has, so every engine keeps them).
export const formatCases = [
  { name: 'pcm16.wav', sourceRate: 44100, channels: 2, make: (source, file) => sox(source, '-b', '16', file) },
  { name: 'pcm24.wav', sourceRate: 96000, channels: 2, make: (source, file) => sox(source, file) },
  { name: 'mono8k.wav', sourceRate: 8000, channels: 1, make: (source, file) => sox(source, '-b', '16', file) },
  { name: 'float.Wave', sourceRate: 48000, channels: 2, make: (source, file) => sox(source, '-e', 'floating-point', '-b', '32', '-t', 'wav', file) },
  { name: 'hi.flac', sourceRate: 96000, channels: 2, make: (source, file) => sox(source, file) },
  { name: 'mono.flac', sourceRate: 22050, channels: 1, make: (source, file) => sox(source, '-b', '16', file) },
  { name: 'tone.ogg', sourceRate: 44100, channels: 2, make: (source, file) => ffmpeg('-i', source, '-c:a', 'libvorbis', '-q:a', '6', file) },
  { name: 'mono.oga', sourceRate: 32000, channels: 1, make: (source, file) => ffmpeg('-i', source, '-c:a', 'libvorbis', '-q:a', '8', '-f', 'ogg', file) },
  { name: 'tone.opus', sourceRate: 48000, channels: 2, make: (source, file) => ffmpeg('-i', source, '-c:a', 'libopus', '-b:a', '128k', file) },
  // Opus names its input rate (44,100 Hz) in its header and decodes at 48,000 Hz.
  { name: 'from44k.opus', sourceRate: 44100, rate: 48000, channels: 1, make: (source, file) => ffmpeg('-i', source, '-c:a', 'libopus', '-b:a', '128k', file) },
  { name: 'tone.m4a', sourceRate: 44100, channels: 2, make: (source, file) => ffmpeg('-i', source, '-c:a', 'aac', '-b:a', '192k', file) },
  { name: 'raw.aac', sourceRate: 44100, channels: 1, priming: 1024, make: (source, file) => ffmpeg('-i', source, '-c:a', 'aac', '-b:a', '192k', '-f', 'adts', file) },
  // ffmpeg's MP3s carry an ID3v2 tag and an Info tag with the encoder delay.
  { name: 'Loop.MP3', sourceRate: 44100, channels: 2, make: (source, file) => ffmpeg('-i', source, '-c:a', 'libmp3lame', '-b:a', '192k', file) },
  { name: 'mpeg2.mp3', sourceRate: 22050, channels: 1, make: (source, file) => ffmpeg('-i', source, '-c:a', 'libmp3lame', '-b:a', '64k', file) },
  { name: 'mpeg25.mp3', sourceRate: 8000, channels: 2, make: (source, file) => ffmpeg('-i', source, '-c:a', 'libmp3lame', '-b:a', '32k', file) },
].map((entry) => ({ rate: entry.sourceRate, priming: 0, ...entry }));

// A folder of its own for one test file's fixtures; remove() clears it.
export function fixtureFolder(label) {
  const folder = mkdtempSync(path.join(tmpdir(), `brv-${label}-`));
  return { folder, file: (name) => path.join(folder, name), remove: () => rmSync(folder, { recursive: true, force: true }) };
}

// Makes every format case in the folder; answers the cases with the path of each file.
export function makeFormatFiles(fixtures) {
  return formatCases.map((entry) => {
    const source = fixtures.file(`source-${entry.sourceRate}-${entry.channels}.wav`);
    toneWav(source, entry.sourceRate, entry.channels);
    const file = fixtures.file(entry.name);
    entry.make(source, file);
    return { ...entry, file };
  });
}

// Damaged variants of a file's bytes.
export function truncated(bytes) {
  return bytes.subarray(0, bytes.length >> 1);
}

// One bit flipped in the first byte (a container's signature), or, for the frame streams
// (MP3, raw AAC), in every frame sync so that no frame is left.
export function bitFlipped(bytes, frameStream) {
  const flipped = Uint8Array.from(bytes);
  if (!frameStream) {
    flipped[0] ^= 0x01;
    return flipped;
  }
  for (let i = 0; i + 1 < flipped.length; i++) {
    if (flipped[i] === 0xff && (flipped[i + 1] & 0xe0) === 0xe0) flipped[i] ^= 0x01;
  }
  return flipped;
}

// A well-formed WAV that holds no sample frames.
export function framelessWav(file) {
  sox('-n', '-r', '44100', '-c', '2', '-b', '16', file, 'trim', '0', '0');
  return file;
}

// The file as SoX writes it to a pipe: it cannot seek back to fix its sizes, so its RIFF
// and data sizes stay at their placeholder of about 2 GiB.
export function pipedWav(source, file) {
  execFileSync('sh', ['-c', 'sox -D "$1" -t wav - | cat > "$2"', 'sh', source, file], { stdio: ['ignore', 'ignore', 'pipe'] });
  return file;
}

// A plain PCM WAV (data chunk at byte 36) whose sizes claim the given number of data bytes.
export function claimingWav(bytes, dataBytes) {
  const copy = Uint8Array.from(bytes);
  const view = new DataView(copy.buffer);
  if (String.fromCharCode(...copy.subarray(36, 40)) !== 'data') throw new Error('claimingWav: no data chunk at byte 36');
  view.setUint32(4, 36 + dataBytes, true);
  view.setUint32(40, dataBytes, true);
  return copy;
}

// An M4A with its index (moov) first and its media data (mdat) cut out: WebKitGTK's decoder
// never answers for it.
export function withoutMediaData(m4a) {
  const view = new DataView(m4a.buffer, m4a.byteOffset, m4a.byteLength);
  const kept = [];
  for (let p = 0; p + 8 <= m4a.length; ) {
    const size = view.getUint32(p);
    if (size < 8) throw new Error('withoutMediaData: a box of an unknown size');
    if (String.fromCharCode(...m4a.subarray(p + 4, p + 8)) !== 'mdat') kept.push(m4a.subarray(p, p + size));
    p += size;
  }
  return Buffer.concat(kept);
}

// SoX's reading of a file: its frame count.
export function soxFrames(file, channels) {
  const raw = execFileSync('sox', ['-D', file, '-t', 'f32', '-'], { stdio: ['ignore', 'pipe', 'ignore'], maxBuffer: 256 << 20 });
  return raw.length / 4 / channels;
}

export function isFrameStream(name) {
  return /\.(mp3|aac)$/i.test(name);
}

export function writeBytes(file, bytes) {
  writeFileSync(file, bytes);
  return file;
}

export function readBytes(file) {
  return new Uint8Array(readFileSync(file));
}

// Files at and beyond the probe's limits: a 192 kHz FLAC, WAVs at 7,999 and 8,000 Hz, a
// six-channel WAV, and FLACs of silence of exactly 20 minutes and of one second more.
export const limitCases = [
  { name: 'hi192k.flac', limit: 'rate', make: (file) => sox('-n', '-r', '192000', '-c', '2', file, 'trim', '0', '0.1') },
  { name: 'low7999.wav', limit: 'rate', make: (file) => sox('-n', '-r', '7999', '-c', '1', '-b', '16', file, 'trim', '0', '0.1') },
  { name: 'low8000.wav', limit: null, make: (file) => sox('-n', '-r', '8000', '-c', '1', '-b', '16', file, 'trim', '0', '0.1') },
  { name: 'six.wav', limit: 'channels', make: (file) => sox('-n', '-r', '44100', '-c', '6', '-b', '16', file, 'trim', '0', '0.1') },
  { name: 'twenty.flac', limit: null, make: (file) => sox('-n', '-r', '8000', '-c', '1', '-b', '16', file, 'trim', '0', '1200') },
  { name: 'longer.flac', limit: 'duration', make: (file) => sox('-n', '-r', '8000', '-c', '1', '-b', '16', file, 'trim', '0', '1201') },
];

export function makeLimitFiles(fixtures) {
  return limitCases.map((entry) => {
    const file = fixtures.file(entry.name);
    entry.make(file);
    return { ...entry, file };
  });
}
