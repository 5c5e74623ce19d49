// Sample 0: the first sample of sustained signal above the silence threshold.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { detectStart } from '../../desktop-dist/audio.js';

const LOUD = 0.5;

// A channel of `length` samples, silent but where `fill(i)` gives a value.
function channel(length, fill) {
  const samples = new Float32Array(length);
  for (let i = 0; i < length; i++) samples[i] = fill(i) ?? 0;
  return samples;
}

const from = (start, value = LOUD) => (i) => (i >= start ? value : 0);
const burst = (start, count) => (i) => (i >= start && i < start + count ? LOUD : 0);
const oneIn = (start, step) => (i) => (i >= start && (i - start) % step === 0 ? LOUD : 0);
const leadIn = (begin, start, level) => (i) => (i >= start ? LOUD : i >= begin ? level : 0);

const onset = (sample) => ({ sample, silent: false });
const SILENT = { sample: 0, silent: true };

test('the cases at 44,100 Hz and -60 dB', () => {
  const cases = [
    ['steady signal from 1,000', from(1000), onset(1000)],
    ['a burst of 10 is no onset', burst(1000, 10), SILENT],
    ['a burst of 17 is no onset', burst(1000, 17), SILENT],
    ['a burst of 18 is', burst(1000, 18), onset(1000)],
    ['one loud sample in five', oneIn(1000, 5), onset(1000)],
    ['one loud sample in six', oneIn(1000, 6), SILENT],
    ['a lead-in at 0.0005 is walked back over', leadIn(800, 1000, 0.0005), onset(800)],
    ['a lead-in at 0.00009 is not', leadIn(800, 1000, 0.00009), onset(1000)],
    ['a lead-in at -0.0005 counts by its magnitude', leadIn(800, 1000, -0.0005), onset(800)],
    ['negative signal', from(1000, -LOUD), onset(1000)],
    ['digital silence', () => 0, SILENT],
    ['loud from the first sample', from(0), onset(0)],
    ['a lead-in from the first sample walks back to 0', leadIn(0, 1000, 0.0005), onset(0)],
  ];
  for (const [name, fill, expected] of cases) {
    assert.deepEqual(detectStart([channel(20000, fill)], 44100, -60), expected, name);
  }
});

test('a quiet sample more than a window after the first loud one drops the run', () => {
  // 17 loud samples from 1,000, then the 18th at 1,000 + gap. Up to a gap of 89 every quiet
  // sample between lies at most 88 after the first; with 90, the one at 1,089 does not.
  const late = (gap) => (i) => (i >= 1000 && i < 1017) || i === 1000 + gap ? LOUD : 0;
  assert.deepEqual(detectStart([channel(5000, late(88))], 44100), onset(1000));
  assert.deepEqual(detectStart([channel(5000, late(89))], 44100), onset(1000));
  assert.deepEqual(detectStart([channel(5000, late(90))], 44100), SILENT);
});

test('the window is 2 ms, at least 8 samples; a fifth of it must be loud', () => {
  // [rate, fewest loud samples in a row that make an onset]
  const cases = [
    [8000, 4], // window 16
    [44100, 18], // window 88
    [48000, 20], // window 96
    [96000, 39], // window 192
    [3000, 2], // window 8 (6 rounded up to the least)
    [10000, 4], // window 20: exactly a fifth is enough
    [10250, 5], // window 21 (20.5, half rounded up)
  ];
  for (const [rate, count] of cases) {
    assert.deepEqual(detectStart([channel(4000, burst(500, count))], rate), onset(500), `${count} at ${rate} Hz`);
    assert.deepEqual(detectStart([channel(4000, burst(500, count - 1))], rate), SILENT, `${count - 1} at ${rate} Hz`);
  }
});

test('the threshold follows the dB setting', () => {
  const quiet = channel(5000, from(1000, 0.0003)); // -70.5 dB
  assert.deepEqual(detectStart([quiet], 44100, -72), onset(1000));
  assert.deepEqual(detectStart([quiet], 44100, -60), SILENT);
  assert.deepEqual(detectStart([quiet], 44100), SILENT);
  const moderate = channel(5000, from(1000, 0.002)); // -54 dB
  assert.deepEqual(detectStart([moderate], 44100, -60), onset(1000));
  assert.deepEqual(detectStart([moderate], 44100, -48), SILENT);
  // At -48 dB the lead-in limit is 0.000398: 0.0005 is walked back over.
  assert.deepEqual(detectStart([channel(5000, leadIn(800, 1000, 0.0005))], 44100, -48), onset(800));
});

test('the loudest channel decides at every sample', () => {
  const silent = channel(5000, () => 0);
  const right = channel(5000, from(1000));
  assert.deepEqual(detectStart([silent, right], 44100), onset(1000));
  assert.deepEqual(detectStart([right, silent], 44100), onset(1000));
  // Loud samples alternate between the channels: together they are sustained.
  const even = channel(5000, (i) => (i >= 1000 && i % 2 === 0 ? LOUD : 0));
  const odd = channel(5000, (i) => (i >= 1000 && i % 2 === 1 ? LOUD : 0));
  assert.deepEqual(detectStart([even, odd], 44100), onset(1000));
  // The lead-in may lie in the other channel.
  assert.deepEqual(detectStart([channel(5000, leadIn(700, 5000, 0.0005)), right], 44100), onset(700));
  // A third channel counts like the others.
  assert.deepEqual(detectStart([silent, silent, channel(5000, from(1200))], 44100), onset(1200));
  assert.deepEqual(detectStart([silent, silent, silent], 44100), SILENT);
});
