// Files written here are read back by tools that no one here wrote: libsndfile's
// sndfile-info, SoX and FFmpeg for the WAV files, Info-ZIP's unzip and zipinfo for the
// session archive.
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { mkdtemp, rm, writeFile } from 'node:fs/promises';
import os from 'node:os';
import path from 'node:path';
import { after, before, test } from 'node:test';
import { promisify } from 'node:util';
import { gzipSync } from 'node:zlib';
import { encodeWav, wavExportMetadata } from '../../desktop-dist/audio.js';
import { exportItem, tone } from './support/export-items.mjs';
import { exportResult } from './support/export-worker-thread.mjs';

const run = promisify(execFile);
const output = async (command, args) => (await run(command, args, { encoding: 'buffer', maxBuffer: 64 << 20 })).stdout;
const text = async (command, args) => (await output(command, args)).toString();

let folder;
before(async () => (folder = await mkdtemp(path.join(os.tmpdir(), 'brv-readers-'))));
after(() => rm(folder, { recursive: true, force: true }));

async function written(name, bytes) {
  const file = path.join(folder, name);
  await writeFile(file, bytes);
  return file;
}

// Two bars at 120.125 BPM and 22,050 Hz from Sample 0 at 37: an exact loop of 8 beats.
const loopFrames = 88112;
const loop = {
  channels: [tone(loopFrames + 37, 100), tone(loopFrames + 37, 150, 0.5)],
  rate: 22050,
  start: 37,
  metadata: wavExportMetadata('universal', { bpm: 120.125, key: 'A Minor', totalSamples: loopFrames + 37, start: 37, rate: 22050, name: 'Käse Loop.mp3' }),
};
const loopComment = 'DAW=universal; BPM=120.13; KEY=A Minor; SAMPLE_RATE=22050; SAMPLE_0=37; LOOP=yes';
// Mono with an odd frame count, so the data chunk carries a pad byte; far from a loop.
const shot = {
  channels: [tone(301, 40)],
  rate: 44100,
  start: 0,
  metadata: wavExportMetadata('reaper', { bpm: 128, key: 'C# Minor', totalSamples: 301, start: 0, rate: 44100, name: 'hit.wav' }),
};
const files = [
  { what: 'stereo loop', wav: loop, frames: loopFrames, channels: 2, flags: '0x0016', root: '0x45', beats: '8', tempo: '120.125000', title: 'Ka?se Loop', ikey: 'A Minor - 120.13 BPM', comment: loopComment },
  { what: 'mono one-shot', wav: shot, frames: 301, channels: 1, flags: '0x0011', root: '0x3D', beats: '1', tempo: '128.000000', title: 'hit', ikey: 'C# Minor - 128 BPM', comment: 'DAW=reaper; BPM=128; KEY=C# Minor; SAMPLE_RATE=44100; SAMPLE_0=0; LOOP=no' },
];
const encode = ({ channels, rate, start, metadata }) => encodeWav(channels, rate, start, 0, metadata);

// "Label : value" lines of sndfile-info; the flags line goes on with their names.
function field(report, label) {
  const match = new RegExp(`^\\s*${label}\\s*:\\s*(.*?)\\s*$`, 'm').exec(report);
  return label === 'Flags' ? match?.[1].split(' ')[0] : match?.[1];
}

test('sndfile-info reads the format, the frame count, the acid chunk and the INFO texts', async () => {
  const labels = ['Sample Rate', 'Channels', 'Bit Width', 'Frames', 'Flags', 'Root note', 'Beats', 'Meter', 'Tempo', 'ISFT', 'INAM', 'ICMT'];
  for (const { what, wav, frames, channels, flags, root, beats, tempo, title, comment } of files) {
    const report = await text('sndfile-info', [await written(`${what}.wav`, encode(wav))]);
    assert.deepEqual(
      labels.map((label) => field(report, label)),
      [String(wav.rate), String(channels), '24', String(frames), flags, root, beats, '4/4', tempo, 'Brelvane', title, comment],
      what,
    );
  }
});

test('soxi reads rate, channels, 24 bits, signed PCM and the frame count', async () => {
  for (const { what, wav, frames, channels } of files) {
    const file = await written(`${what}.wav`, encode(wav));
    const answers = [];
    for (const option of ['-r', '-c', '-b', '-e', '-s']) answers.push((await text('soxi', [option, file])).trim());
    assert.deepEqual(answers, [String(wav.rate), String(channels), '24', 'Signed Integer PCM', String(frames)], what);
  }
});

test('ffprobe reads the stream and the INFO tags', async () => {
  for (const { what, wav, frames, channels, title, ikey, comment } of files) {
    const file = await written(`${what}.wav`, encode(wav));
    const probe = JSON.parse(await text('ffprobe', ['-v', 'error', '-show_streams', '-show_format', '-of', 'json', file]));
    const [stream] = probe.streams;
    assert.deepEqual(
      [stream.codec_name, stream.sample_rate, stream.channels, stream.bits_per_sample, stream.duration_ts],
      ['pcm_s24le', String(wav.rate), channels, 24, frames],
      what,
    );
    assert.deepEqual(probe.format.tags, { encoder: 'Brelvane', title, IKEY: ikey, comment }, what);
  }
});

test('sox decodes the sample values written', async () => {
  const samples = [1, 1.5, -1, -1.5, 0.5, -0.5, 0, 0.25];
  const file = await written('values.wav', encodeWav([Float32Array.from(samples)], 48000));
  const raw = await output('sox', [file, '-t', 's32', '-']);
  const decoded = Array.from({ length: raw.length / 4 }, (_, i) => raw.readInt32LE(i * 4) >> 8);
  assert.deepEqual(decoded, [8388607, 8388607, -8388608, -8388608, 4194304, -4194304, 0, 2097152]);
});

function crc32(bytes) {
  const gzip = gzipSync(bytes, { level: 0 });
  return gzip.readUInt32LE(gzip.length - 8);
}

test('a session archive passes unzip -t, and zipinfo lists stored entries with their CRCs', async () => {
  const items = [exportItem('Intro.mp3'), exportItem('Intro.flac'), exportItem('Hit.wav', { stereo: false, frames: 301, key: 'F# Major', bpm: 99.5 })];
  const request = { profile: 'universal', headroomDb: -6 };
  const singles = [];
  for (const item of items) singles.push(await exportResult({ ...request, zip: false, items: [item] }));
  const archive = await written('session.zip', await exportResult({ ...request, zip: true, items }));
  const names = ['Intro_A-Minor_120BPM.wav', 'Intro_A-Minor_120BPM_2.wav', 'Hit_Fsharp-Major_99.5BPM.wav'];

  const tested = await text('unzip', ['-t', archive]);
  assert.match(tested, /No errors detected in compressed data/);
  for (const name of names) assert.match(tested, new RegExp(`testing: ${name}\\s+OK`));

  const listing = await text('zipinfo', ['-v', archive]);
  const entries = listing.split(/Central directory entry #\d+:/).slice(1);
  assert.deepEqual(
    entries.map((entry) => [entry.match(/^\s*-+\s*\n\s*(\S+)/)[1], field(entry, 'compression method'), field(entry, '32-bit CRC value \\(hex\\)'), field(entry, 'uncompressed size')]),
    names.map((name, i) => [name, 'none (stored)', crc32(singles[i]).toString(16).padStart(8, '0'), `${singles[i].length} bytes`]),
  );
  for (const [i, name] of names.entries()) assert.deepEqual(await output('unzip', ['-p', archive, name]), Buffer.from(singles[i]), name);
});
