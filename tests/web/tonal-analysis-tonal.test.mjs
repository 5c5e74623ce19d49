import assert from 'node:assert/strict';
import { test } from 'node:test';
import {
  activeDuration,
  audible,
  cents,
  chromaIndex,
  consistentTuning,
  correlation,
  finalTuning,
  keyScores,
  referenceFrequency,
  summarizeTuning,
  tempoProgress,
  tonalGate,
  tonalProgress,
  tonalSections,
  tuningCounts,
  wrap,
} from '../../desktop-dist/tonal-analysis.js';
import { near } from './support/near.mjs';

const rate = 44100;
const atCents = (offset) => 440 * 2 ** (offset / 1200);

test('tonal sections and tuning windows', () => {
  const cases = [
    [0, 15, []],
    [2 * rate, 15, [[0, 88200]]],
    [16 * rate, 15, [[0, 705600]]],
    [18 * rate, 15, [[0, 661500], [661500, 793800]]],
    [30 * rate, 15, [[0, 661500], [661500, 1323000]]],
    [Math.round(17.99 * rate), 15, [[0, 793359]]],
    [Math.round(7.9 * rate), 5, [[0, 348390]]],
    [8 * rate, 5, [[0, 220500], [220500, 352800]]],
  ];
  for (const [length, seconds, expected] of cases) {
    assert.deepEqual(
      tonalSections(length, rate, seconds).map(({ start, end }) => [start, end]),
      expected,
      `${length} samples in sections of ${seconds} s`,
    );
  }
});

test('tonal sections refuse invalid parameters', () => {
  for (const args of [[1.5, rate], [-1, rate], [100, 0], [100, rate, 0], [100, Number.NaN]]) {
    assert.throws(() => tonalSections(...args), { message: 'Invalid tonal section parameters' }, JSON.stringify(args));
  }
});

test('audibility and active duration', () => {
  assert.equal(audible(new Float32Array(0)), false);
  assert.equal(audible(new Float32Array(100).fill(2e-4)), true, 'about −74 dBFS');
  assert.equal(audible(new Float32Array(100).fill(5e-5)), false, 'about −86 dBFS');
  const quietBlock = Float64Array.from({ length: 4096 }, (_, index) => (index === 0 ? 1e-3 : 0));
  assert.equal(audible(quietBlock), false, 'one audible sample does not make a block audible');

  const samples = new Float32Array(3 * 4096 + 1000);
  samples.fill(0.1, 0, 4096);
  samples.fill(0.1, 2 * 4096);
  assert.equal(activeDuration(samples, rate), (2 * 4096 + 1000) / rate, 'the silent block does not count; the short last block does');
  assert.equal(activeDuration(new Float32Array(0), rate), 0);
});

test('cents and the 100-cent circle', () => {
  near(cents(atCents(37)), 37, 1e-9, 'cents');
  for (const [offset, wrapped] of [[0, 0], [49, 49], [50, -50], [-50, -50], [65, -35], [-65, 35], [150, -50], [-98, 2]]) {
    assert.equal(wrap(offset), wrapped, `wrap(${offset})`);
  }
});

test('final value of a tuning series', () => {
  for (const [series, expected] of [[undefined, 0], [[], 0], [[440, 441.5], 441.5], [new Float32Array([439, 442]), 442], [[441, Number.NaN], 0], [[441, -1], 0], [[441, 0], 0]]) {
    assert.equal(finalTuning(series), expected, JSON.stringify(series));
  }
});

test('two frame sizes must agree within 5 cents', () => {
  const cases = [
    [440, 441, 440.4997],
    [440, 444, 0],
    [0, 440, 0],
    [440, Number.NaN, 0],
    [-440, 440, 0],
    [atCents(49), atCents(-49), atCents(50)],
    [atCents(0), atCents(4.99), atCents(2.495)],
    [atCents(0), atCents(5.01), 0],
  ];
  for (const [first, second, expected] of cases) near(consistentTuning(first, second), expected, 1e-3, `${first} and ${second}`);
});

test('tuning summary: weighted medoid on the circle', () => {
  const measure = (offset, weight) => ({ frequency: atCents(offset), weight });
  const cases = [
    { name: 'medoid of 0, +4 and +30 cents', input: [measure(0, 10), measure(4, 10), measure(30, 1)], frequency: 441.018, spread: 26, variable: true },
    { name: '+49 and −49 cents: the first wins the tie', input: [measure(49, 5), measure(-49, 5)], frequency: atCents(49), spread: 2, variable: false },
    { name: '457 Hz folds to the same semitone grid', input: [{ frequency: 457, weight: 1 }], frequency: 431.35, spread: 0, variable: false },
    { name: 'unusable measurements are skipped', input: [measure(3, 1), { frequency: 0, weight: 5 }, { frequency: 430, weight: 0 }, null, { frequency: Number.NaN, weight: 2 }], frequency: atCents(3), spread: 0, variable: false },
  ];
  for (const { name, input, frequency, spread, variable } of cases) {
    const summary = summarizeTuning(input);
    near(summary.tuningFrequency, frequency, 1e-3, `${name}: frequency`);
    near(summary.tuningSpreadCents, spread, 1e-9, `${name}: spread`);
    assert.equal(summary.tuningVariable, variable, `${name}: variable`);
  }
  for (const input of [[], undefined, [{ frequency: 440, weight: 0 }]]) {
    assert.deepEqual(summarizeTuning(input), { tuningFrequency: 0, tuningSpreadCents: null, tuningVariable: false });
  }
});

test('reference frequency and which tuning counts for the track', () => {
  assert.equal(referenceFrequency({ tuningFrequency: 442, tuningVariable: false }), 442);
  assert.equal(referenceFrequency({ tuningFrequency: 442, tuningVariable: true }), 440);
  assert.equal(referenceFrequency({ tuningFrequency: 0, tuningVariable: false }), 440);
  for (const [pitchClasses, key, counts] of [[5, 'C Major', true], [6, '', false], [2, '', true], [1, '', true], [3, '', true], [4, '', false], [0, '', false]]) {
    assert.equal(tuningCounts(pitchClasses, key), counts, `${pitchClasses} pitch classes, key "${key}"`);
  }
});

test('tonal gate', () => {
  const chroma = (values) => Array.from({ length: 12 }, (_, index) => values[index] ?? 0);
  const cases = [
    { name: 'C, E and G', chroma: chroma([1, 0, 0, 0, 1, 0, 0, 1]), pitchClasses: 3, contrast: 4, tonal: true },
    { name: 'a single pitch class', chroma: chroma([0, 0, 0, 0, 0, 0, 0, 0, 0, 0.7]), pitchClasses: 1, contrast: 12, tonal: false },
    { name: 'flat', chroma: chroma([]).fill(0.4), pitchClasses: 12, contrast: 1, tonal: false },
    { name: 'two pitch classes, high contrast', chroma: chroma([1, 0, 0, 0, 0, 0, 0, 0.5]), pitchClasses: 2, contrast: 8, tonal: false },
    { name: '0.2 of the peak counts as a pitch class', chroma: chroma([1, 0.2, 0.2, 0.199]), pitchClasses: 3, contrast: 12 / 1.599, tonal: true },
    { name: 'contrast exactly 1.3', chroma: chroma([1.3, 0.7, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1]), pitchClasses: 12, contrast: 1.3, tonal: true },
    { name: 'contrast just below 1.3', chroma: chroma([1.29, 0.71, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1]), pitchClasses: 12, contrast: 1.29, tonal: false },
    { name: 'silence', chroma: chroma([]), pitchClasses: 0, contrast: 0, tonal: false },
    { name: 'no frames', chroma: undefined, pitchClasses: 0, contrast: 0, tonal: false },
  ];
  for (const { name, chroma: values, pitchClasses, contrast, tonal } of cases) {
    const gate = tonalGate(values);
    assert.equal(gate.pitchClasses, pitchClasses, `${name}: pitch classes`);
    if (name === 'contrast exactly 1.3') assert.equal(gate.chromaContrast, 1.3, `${name}: contrast`);
    else near(gate.chromaContrast, contrast, 1e-9, `${name}: contrast`);
    assert.equal(gate.tonal, tonal, `${name}: tonal`);
  }
});

test('correlation', () => {
  for (const [a, b, expected] of [[[1, 2, 3], [2, 4, 6], 1], [[1, 2, 3], [3, 2, 1], -1], [[1, 2, 3], [5, 5, 5], 0], [[4, 4, 4], [1, 2, 3], 0], [[1, 0, 1, 0], [0, 1, 1, 0], 0]]) {
    near(correlation(a, b), expected, 1e-12, `${a} with ${b}`);
  }
});

test('key scores of a chroma against both profile pairs', () => {
  const chroma = (...pitchClasses) => Array.from({ length: 12 }, (_, index) => (pitchClasses.includes(index) ? 1 : 0));
  const cases = [
    [chroma(0, 4, 7), [['C Major', 0.7734], ['E Minor', 0.6552], ['G Major', 0.5125]]],
    [chroma(9, 0, 4), [['A Minor', 0.8008], ['C Major', 0.5754]]],
  ];
  for (const [values, best] of cases) {
    const scores = keyScores(values);
    const ranked = [...scores.entries()].sort((a, b) => b[1] - a[1]);
    best.forEach(([name, score], index) => {
      assert.equal(ranked[index][0], name, `rank ${index + 1}`);
      near(ranked[index][1], score, 5e-5, name);
    });
  }
  const names = [...keyScores(chroma(0)).keys()];
  assert.equal(names.length, 24);
  assert.deepEqual(names.slice(0, 4), ['C Major', 'C Minor', 'C# Major', 'C# Minor']);
  assert.deepEqual(names.slice(-2), ['B Major', 'B Minor']);
});

test('library pitch bins start at A', () => {
  assert.deepEqual(Array.from({ length: 12 }, (_, bin) => chromaIndex(bin)), [9, 10, 11, 0, 1, 2, 3, 4, 5, 6, 7, 8]);
});

test('progress values and labels of both passes', () => {
  assert.deepEqual(
    [0, 1, 2, 3].map((index) => tempoProgress(index, 4)),
    [5, 11.25, 17.5, 23.75].map((value, index) => ({ type: 'progress', value, label: `Abschnitt ${index + 1}/4 analysieren` })),
  );
  assert.deepEqual(
    Array.from({ length: 12 }, (_, index) => tonalProgress(index, 12)),
    Array.from({ length: 12 }, (_, index) => ({ type: 'progress', value: 35 + 5 * index, label: `Abschnitt ${index + 1}/12 analysieren` })),
  );
});
