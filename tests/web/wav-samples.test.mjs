// The page's own WAV reader against SoX's reading of the same files: every PCM and float
// layout, odd data chunks with their pad byte, headers that claim more than the file
// holds, and files that are no PCM WAV.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { after, test } from 'node:test';
import { readWavSamples } from '../../desktop-dist/wav-samples.js';
import { claimingWav, fixtureFolder, pipedWav, readBytes, truncated } from './support/audio-files.mjs';
import { near } from './support/near.mjs';

const fixtures = fixtureFolder('wav-samples');
after(() => fixtures.remove());

const sox = (...args) => execFileSync('sox', ['-D', ...args], { stdio: ['ignore', 'pipe', 'pipe'], maxBuffer: 64 << 20 });

// SoX's samples of a file as 32-bit floats, interleaved.
function soxSamples(file) {
  const raw = sox(file, '-t', 'f32', '-e', 'floating-point', '-');
  return new Float32Array(raw.buffer, raw.byteOffset, raw.length / 4);
}

function interleaved(channels) {
  const out = new Float32Array(channels.length * channels[0].length);
  channels.forEach((channel, c) => channel.forEach((value, i) => (out[i * channels.length + c] = value)));
  return out;
}

// A sine at nearly full scale, so that every bit of the samples counts.
function make(name, rate, channels, frames, format) {
  const file = fixtures.file(name);
  // Rate and channels set on the null input: made at the file's rate, not resampled to it.
  sox('-r', String(rate), '-c', String(channels), '-n', ...format, file, 'synth', `${frames}s`, 'sine', '440', 'vol', '0.9');
  return file;
}

const layouts = [
  { name: 'u8-odd-mono.wav', rate: 8000, channels: 1, frames: 1001, format: ['-b', '8'] },
  { name: 's16-stereo.wav', rate: 44100, channels: 2, frames: 1000, format: ['-b', '16'] },
  { name: 's24-odd-mono.wav', rate: 44100, channels: 1, frames: 81035, format: ['-b', '24'] },
  { name: 's24-even-mono.wav', rate: 44100, channels: 1, frames: 81036, format: ['-b', '24'] },
  // SoX rounds 32-bit integers to floats its own way, and takes 64-bit floats through its
  // 32-bit integers: within one step of a float near 1.
  { name: 's32-stereo.wav', rate: 96000, channels: 2, frames: 999, format: ['-b', '32'], tolerance: 2 ** -24 },
  { name: 'f32-stereo.wav', rate: 48000, channels: 2, frames: 999, format: ['-e', 'floating-point', '-b', '32'] },
  { name: 'f64-mono.wav', rate: 22050, channels: 1, frames: 777, format: ['-e', 'floating-point', '-b', '64'], tolerance: 2 ** -24 },
];

test('every PCM and float layout reads as SoX reads it, at its rate and channel count', () => {
  for (const layout of layouts) {
    const file = make(layout.name, layout.rate, layout.channels, layout.frames, layout.format);
    const wav = readWavSamples(readBytes(file));
    assert.equal(wav.rate, layout.rate, layout.name);
    assert.equal(wav.channels.length, layout.channels, layout.name);
    assert.equal(wav.channels[0].length, layout.frames, layout.name);
    const expected = soxSamples(file);
    const read = interleaved(wav.channels);
    if (layout.tolerance) {
      assert.equal(read.length, expected.length, layout.name);
      read.forEach((value, i) => near(value, expected[i], layout.tolerance, `${layout.name} sample ${i}`));
    } else {
      assert.deepEqual(read, expected, layout.name);
    }
  }
});

// Sets a 32-bit little-endian size field.
function withSize(bytes, offset, size) {
  const copy = Uint8Array.from(bytes);
  new DataView(copy.buffer).setUint32(offset, size, true);
  return copy;
}

test('a header that claims more than the file holds: every whole frame that it holds', () => {
  const file = make('claims.wav', 44100, 2, 44100, ['-b', '16']);
  const bytes = readBytes(file);
  const frames = soxSamples(file);
  const thirtyMinutes = claimingWav(bytes, 30 * 60 * 44100 * 4);
  const piped = readBytes(pipedWav(file, fixtures.file('piped.wav')));
  for (const [label, claimed] of [['thirty minutes', thirtyMinutes], ['piped', piped]]) {
    assert.deepEqual(interleaved(readWavSamples(claimed).channels), frames, label);
  }
  // Cut in the middle of a frame: the whole frames before the cut.
  const cut = truncated(bytes).subarray(0, 44 + 4 * 1000 + 3);
  assert.deepEqual(interleaved(readWavSamples(cut).channels), frames.subarray(0, 2000));
});

test('no reading of what is no PCM or float WAV', () => {
  const pcm = readBytes(make('plain.wav', 8000, 1, 100, ['-b', '16']));
  const cases = {
    'not RIFF': new TextEncoder().encode('just some notes, not audio\n'.repeat(4)),
    'RIFF without WAVE': withSize(pcm, 8, 0x20202020),
    'A-law': readBytes(make('alaw.wav', 8000, 1, 100, ['-e', 'a-law'])),
    'fmt chunk cut short': pcm.subarray(0, 30),
    'no data chunk': pcm.subarray(0, 36),
  };
  for (const [label, bytes] of Object.entries(cases)) assert.equal(readWavSamples(bytes), null, label);
});
