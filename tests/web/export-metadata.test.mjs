import assert from 'node:assert/strict';
import { test } from 'node:test';
import { musicalLength, wavExportMetadata } from '../../desktop-dist/audio.js';

// 120 BPM at 44,100 Hz: one bar of four beats is 88,200 samples.
const BAR = 88200;

test('musicalLength measures from Sample 0 and finds the nearest standard bar count', () => {
  const cases = [
    { what: 'exactly 4 bars', args: [4 * BAR + 500, 500, 44100, 120], expect: { samples: 4 * BAR, beats: 16, bars: 4, nearestBars: 4, deviationSamples: 0, perfect: true } },
    { what: '88 samples over: inside 88.2', args: [4 * BAR + 88, 0, 44100, 120], expect: { nearestBars: 4, deviationSamples: 88, perfect: true } },
    { what: '89 samples over', args: [4 * BAR + 89, 0, 44100, 120], expect: { nearestBars: 4, deviationSamples: 89, perfect: false } },
    { what: 'shorter gives a negative deviation', args: [4 * BAR - 50, 0, 44100, 120], expect: { nearestBars: 4, deviationSamples: -50, perfect: true } },
    { what: '3 bars: tie keeps 2, too far', args: [3 * BAR, 0, 44100, 120], expect: { bars: 3, nearestBars: null, deviationSamples: BAR, perfect: false } },
    { what: '1.2 bars: near 1, not a loop', args: [105840, 0, 44100, 120], expect: { nearestBars: 1, perfect: false } },
    { what: '40 bars: nearest 32 too far', args: [40 * BAR, 0, 44100, 120], expect: { nearestBars: null, deviationSamples: 8 * BAR, perfect: false } },
    { what: '0.7 bar', args: [61740, 0, 44100, 120], expect: { nearestBars: null, perfect: false } },
    { what: '0.75 bar', args: [66150, 0, 44100, 120], expect: { nearestBars: 1, perfect: false } },
    { what: '8,000 Hz: 16 samples pass', args: [16000 + 16, 0, 8000, 120], expect: { nearestBars: 1, deviationSamples: 16, perfect: true } },
    { what: '8,000 Hz: 17 samples do not', args: [16000 + 17, 0, 8000, 120], expect: { perfect: false } },
    { what: '100 Hz: one sample at least', args: [200 + 1, 0, 100, 120], expect: { deviationSamples: 1, perfect: true } },
    { what: '100 Hz: two samples too many', args: [200 + 2, 0, 100, 120], expect: { perfect: false } },
    { what: 'three beats to the bar', args: [3 * 22050, 0, 44100, 120, 3], expect: { beats: 3, bars: 1, nearestBars: 1, perfect: true } },
  ];
  for (const { what, args, expect } of cases) {
    const length = musicalLength(...args);
    assert.deepEqual(Object.fromEntries(Object.keys(expect).map((field) => [field, length[field]])), expect, what);
  }
});

test('musicalLength reports seconds and the deviation in milliseconds', () => {
  const length = musicalLength(4 * BAR + 89, 0, 44100, 120);
  assert.equal(length.seconds, (4 * BAR + 89) / 44100);
  assert.equal(length.deviationMs.toFixed(3), '2.018');
});

test('musicalLength is null for input it cannot measure', () => {
  const cases = [
    [BAR, BAR, 44100, 120],
    [BAR, -1, 44100, 120],
    [BAR, 0.5, 44100, 120],
    [0, 0, 44100, 120],
    [BAR + 0.5, 0, 44100, 120],
    [BAR, 0, 44100, 0],
    [BAR, 0, NaN, 120],
    [BAR, 0, '44100', 120],
    [BAR, 0, 44100, 120, 0],
  ];
  for (const args of cases) assert.equal(musicalLength(...args), null, JSON.stringify(args));
});

const options = { bpm: 120, key: 'A Minor', totalSamples: 4 * BAR, start: 0, rate: 44100, name: 'Loop.wav' };

test('wavExportMetadata builds the record the encoder writes', () => {
  assert.deepEqual(wavExportMetadata('cubase', { ...options, start: 1234, totalSamples: 4 * BAR + 1234 }), {
    profile: 'cubase',
    tempo: 120,
    key: 'A Minor',
    rootMidi: 69,
    beats: 16,
    meterNumerator: 4,
    meterDenominator: 4,
    exactLoop: true,
    includeAcid: true,
    software: 'Brelvane',
    name: 'Loop',
    sampleRate: 44100,
    startSample: 1234,
  });
});

test('the profile decides the acid chunk; every other text is without one', () => {
  const cases = [
    ['universal', true],
    ['studio-one', true],
    ['cubase', true],
    ['fl-studio', true],
    ['pro-tools', true],
    ['bitwig', true],
    ['reaper', true],
    ['ableton', false],
    ['logic', false],
    ['Cubase', false],
    ['garageband', false],
  ];
  for (const [profile, includeAcid] of cases) {
    assert.deepEqual(wavExportMetadata(profile, options), { ...wavExportMetadata('universal', options), profile, includeAcid }, profile);
  }
  for (const missing of [undefined, '', null]) {
    const record = wavExportMetadata(missing, options);
    assert.deepEqual([record.profile, record.includeAcid], ['universal', true], String(missing));
  }
});

test('wavExportMetadata fields from key, name, tempo and length', () => {
  const cases = [
    { what: 'sharp key', options: { key: 'C# Minor' }, expect: { key: 'C# Minor', rootMidi: 61 } },
    { what: 'white space around the key', options: { key: '  G Major\t' }, expect: { key: 'G Major', rootMidi: 67 } },
    { what: 'A Major shares the root of A Minor', options: { key: 'A Major' }, expect: { rootMidi: 69 } },
    { what: 'C and B bound the octave', options: { key: 'C Major' }, expect: { rootMidi: 60 } },
    { what: 'B', options: { key: 'B Minor' }, expect: { rootMidi: 71 } },
    { what: 'flat name', options: { key: 'Bb Major' }, expect: { rootMidi: null } },
    { what: 'lower case', options: { key: 'a minor' }, expect: { rootMidi: null } },
    { what: 'empty key', options: { key: '' }, expect: { key: '', rootMidi: null } },
    { what: 'missing key', options: { key: undefined }, expect: { key: '', rootMidi: null } },
    { what: 'audio extension dropped', options: { name: 'Loop.WAV' }, expect: { name: 'Loop' } },
    { what: 'other extension kept', options: { name: 'Loop.aiff' }, expect: { name: 'Loop.aiff' } },
    { what: 'only the last extension', options: { name: 'take.mp3.wav' }, expect: { name: 'take.mp3' } },
    { what: 'empty name', options: { name: '' }, expect: { name: 'Track' } },
    { what: 'missing name', options: { name: undefined }, expect: { name: 'Track' } },
    { what: 'tempo as text', options: { bpm: '120' }, expect: { tempo: 120, exactLoop: true } },
    { what: '15.5 beats round up', options: { totalSamples: 15.5 * 22050 }, expect: { beats: 16, exactLoop: false } },
    { what: 'start outside the track', options: { start: 4 * BAR }, expect: { beats: 1, exactLoop: false, startSample: 4 * BAR } },
    { what: 'negative start', options: { start: -1 }, expect: { beats: 1, exactLoop: false } },
  ];
  for (const { what, options: changed, expect } of cases) {
    const record = wavExportMetadata('universal', { ...options, ...changed });
    assert.deepEqual(Object.fromEntries(Object.keys(expect).map((field) => [field, record[field]])), expect, what);
  }
});

test('wavExportMetadata is null without a tempo or usable sizes', () => {
  const cases = [
    { bpm: 0 },
    { bpm: -120 },
    { bpm: 'fast' },
    { bpm: undefined },
    { totalSamples: 1.5 },
    { totalSamples: undefined },
    { start: 0.5 },
    { rate: 0 },
    { rate: NaN },
  ];
  for (const changed of cases) assert.equal(wavExportMetadata('universal', { ...options, ...changed }), null, JSON.stringify(changed));
  assert.equal(wavExportMetadata('universal'), null);
});
