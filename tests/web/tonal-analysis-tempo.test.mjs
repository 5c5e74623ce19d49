import assert from 'node:assert/strict';
import { test } from 'node:test';
import {
  NO_TEMPO,
  alignTempo,
  choosePracticalBpm,
  gridError,
  median,
  secondMethodAgreement,
  summarizeTempoSections,
  tempoResult,
  tempoSections,
} from '../../desktop-dist/tonal-analysis.js';
import { near } from './support/near.mjs';

const rate = 44100;

test('tempo sections: count, length and starts by duration', () => {
  // duration s → section starts in s, or null for one section over the whole signal
  const cases = [
    [0, []],
    [30, null],
    [39.99, null],
    [40, [0, 20]],
    [59.99, [0, 29.995]],
    [60, [0, 20, 40]],
    [80, [0, 20, 40, 60]],
    [119.99, [0, 29.9975, 59.995, 89.9925]],
    [120, [0, 30, 60, 90]],
    [130, [0, 33.333, 66.667, 100]],
    [200, [0, 56.667, 113.333, 170]],
    [1200, [0, 390, 780, 1170]],
  ];
  for (const [seconds, starts] of cases) {
    const length = Math.round(seconds * rate);
    const sections = tempoSections(length, rate);
    if (starts === null) {
      assert.deepEqual(sections, [{ start: 0, end: length }], `${seconds} s`);
      continue;
    }
    assert.equal(sections.length, starts.length, `${seconds} s: section count`);
    if (!starts.length) continue;
    const size = sections[0].end - sections[0].start;
    assert.equal(size, Math.min(30 * rate, Math.floor(length / starts.length)), `${seconds} s: section size`);
    sections.forEach(({ start, end }, index) => {
      near(start / rate, starts[index], 0.001, `${seconds} s: start of section ${index}`);
      assert.equal(end - start, size, `${seconds} s: section ${index} has the common size`);
      const gap = index ? start - sections[index - 1].end : 0;
      const expectedGap = index && seconds >= 120 ? ((seconds - 120) / 3) * rate : 0;
      near(gap, expectedGap, seconds < 120 ? 1 : 1.5, `${seconds} s: gap before section ${index}`);
    });
    assert.equal(sections[sections.length - 1].end, length, `${seconds} s: the last section ends at the last sample`);
  }
});

test('tempo sections: maximum count and length are parameters', () => {
  assert.deepEqual(tempoSections(100, 1, 2, 10), [
    { start: 0, end: 10 },
    { start: 90, end: 100 },
  ]);
});

test('tempo sections refuse invalid parameters', () => {
  for (const args of [[1.5, rate], [-1, rate], [100, 0], [100, rate, 0], [100, rate, 1.5], [100, rate, 4, 0], [100, Number.NaN]]) {
    assert.throws(() => tempoSections(...args), { message: 'Invalid tempo section parameters' }, JSON.stringify(args));
  }
});

test('median', () => {
  const values = [4, 1, 3, 2];
  for (const [input, expected] of [[[], 0], [[3, 1, 2], 2], [values, 2.5], [[7], 7]]) assert.equal(median(input), expected);
  assert.deepEqual(values, [4, 1, 3, 2], 'the input is not reordered');
});

test('alignment into 0.67 to 1.5 times the target', () => {
  for (const [candidate, target, aligned] of [[85, 120, 85], [170, 120, 170], [60, 120, 120], [250, 120, 125], [80, 120, 160], [30, 120, 120], [181, 120, 90.5]]) {
    assert.equal(alignTempo(candidate, target), aligned, `${candidate} against ${target}`);
  }
});

test('tempo summary of agreeing, octave-related and disagreeing sections', () => {
  const entry = (bpm, confidence = 1, index = 0) => ({ bpm, confidence, start: index * 30, end: index * 30 + 30, ticks: [] });
  const cases = [
    { name: 'one section', entries: [entry(120, 2)], expect: { bpm: 120, tempoSectionMatches: 1, tempoSectionAgreement: 1, tempoSectionConsensus: true, spread: 0, tempoVariable: false } },
    { name: '120 and 60', entries: [entry(120), entry(60, 1, 1)], expect: { bpm: 120, tempoSectionMatches: 2, tempoSectionConsensus: true, spread: 0, tempoOverallSpread: 0 } },
    {
      name: '120 and 90, equal confidence',
      entries: [entry(120), entry(90, 1, 1)],
      expect: { bpm: 120, tempoSectionAgreement: 0.5, tempoSectionConsensus: false, spread: 30, tempoOverallSpread: 30, tempoVariable: true },
    },
    { name: '120 and 90, the later more confident', entries: [entry(120, 1), entry(90, 2, 1)], expect: { bpm: 90, tempoConfidence: 2 } },
    {
      name: 'a pair outvotes a more confident single',
      entries: [entry(128.0, 1), entry(128.4, 1, 1), entry(100.0, 4, 2)],
      expect: { tempoSectionMatches: 2, tempoSectionAgreement: 2 / 3, tempoSectionConsensus: true, tempoOutlierCount: 1, tempoConfidence: 1 },
      approximately: { bpm: 128.2, spread: 0.4, tempoOverallSpread: 28.4 },
    },
    { name: '100.5 joins 100.0', entries: [entry(100), entry(100.5, 1, 1)], expect: { tempoSectionMatches: 2, tempoSectionConsensus: true } },
    { name: '100.7 does not join 100.0', entries: [entry(100), entry(100.7, 1, 1)], expect: { tempoSectionMatches: 1, tempoSectionConsensus: false } },
    {
      name: 'confidence that is negative or not a number counts 0',
      entries: [entry(120, -3), entry(120.2, 'loud', 1)],
      expect: { tempoConfidence: 0, tempoSectionMatches: 2 },
    },
    {
      name: 'unusable entries are skipped',
      entries: [null, entry(0), entry(Number.NaN), entry(Infinity), entry(-5), entry(140, 3, 1)],
      expect: { bpm: 140, tempoSectionCount: 1, tempoConfidence: 3 },
    },
  ];
  for (const { name, entries, expect, approximately = {} } of cases) {
    const summary = summarizeTempoSections(entries);
    for (const [field, value] of Object.entries(expect)) assert.equal(summary[field], value, `${name}: ${field}`);
    for (const [field, value] of Object.entries(approximately)) near(summary[field], value, 1e-9, `${name}: ${field}`);
    assert.equal(summary.tempoSectionMatches + summary.tempoOutlierCount, summary.tempoSectionCount, `${name}: counts add up`);
    assert.equal(summary.inliers.length, summary.tempoSectionMatches, `${name}: inliers`);
  }
});

test('tempo summary keeps each section with its aligned tempo', () => {
  const summary = summarizeTempoSections([
    { bpm: 120, confidence: 2, start: 0, end: 30 },
    { bpm: 60, confidence: -1, start: 30, end: 60 },
    { bpm: 90, start: 60, end: 90 },
  ]);
  assert.deepEqual(summary.sectionResults, [
    { bpm: 120, alignedBpm: 120, confidence: 2, inlier: true, start: 0, end: 30 },
    { bpm: 60, alignedBpm: 120, confidence: -1, inlier: true, start: 30, end: 60 },
    { bpm: 90, alignedBpm: 90, confidence: 0, inlier: false, start: 60, end: 90 },
  ]);
});

test('the empty tempo summary', () => {
  for (const entries of [[], undefined, [{ bpm: 0 }, null]]) {
    assert.deepEqual(summarizeTempoSections(entries), {
      bpm: 0,
      tempoConfidence: 0,
      tempoSectionConsensus: false,
      tempoSectionAgreement: 0,
      tempoSectionMatches: 0,
      tempoSectionCount: 0,
      tempoOutlierCount: 0,
      spread: 0,
      tempoOverallSpread: 0,
      tempoVariable: false,
      inliers: [],
      sectionResults: [],
    });
  }
});

test('second-method agreement with the raw tempo', () => {
  // second tempo, raw tempo → percivalRaw, tempoDifference, tempoConsensus, percivalBpm
  const cases = [
    [0, 120, 0, Infinity, false, 0],
    [61, 122, 122, 0, true, 122],
    [120.3, 120, 120.3, 0.3, true, 120],
    [120.4, 120, 120.4, 0.4, false, 120],
    [200.55, 200, 200.55, 0.55, true, 201],
    [200.65, 200, 200.65, 0.65, false, 201],
  ];
  for (const [second, raw, percivalRaw, difference, consensus, percivalBpm] of cases) {
    const agreement = secondMethodAgreement(second, raw);
    near(agreement.percivalRaw, percivalRaw, 1e-9, `${second} vs ${raw}: percivalRaw`);
    if (difference === Infinity) assert.equal(agreement.tempoDifference, Infinity);
    else near(agreement.tempoDifference, difference, 1e-9, `${second} vs ${raw}: difference`);
    assert.equal(agreement.tempoConsensus, consensus, `${second} vs ${raw}: consensus`);
    assert.equal(agreement.percivalBpm, percivalBpm, `${second} vs ${raw}: percivalBpm`);
  }
});

// Beat ticks of one section on an exact grid.
const grid = (bpm, from, seconds) => Array.from({ length: Math.floor((seconds * bpm) / 60) + 1 }, (_, beat) => from + (beat * 60) / bpm);

test('grid error', () => {
  assert.equal(gridError(grid(120, 3, 10), 120), 0);
  near(gridError(grid(120.5, 0, 20), 120), 0.0207, 0.0005, '120.5 grid against 120');
  near(gridError(grid(120.5, 0, 20), 121), 0.0206, 0.0005, '120.5 grid against 121');
  const misplaced = grid(120, 0, 10);
  misplaced[5] += 0.1;
  assert.equal(gridError(misplaced, 120), 0, 'a single misplaced tick does not count');
});

test('practical BPM', () => {
  const halfGrid = [grid(120.5, 0, 20), grid(120.5, 40, 20), grid(120.5, 80, 20)];
  const cases = [
    {
      name: 'three sections on a 120.5 grid, raw 120.45',
      raw: 120.45,
      sections: halfGrid,
      bpm: 120.5,
      evidence: { sections: 3, integer: 121, half: 120.5, halfSupportingSections: 3 },
      errors: { integerError: 0.0206, halfError: 0 },
    },
    { name: 'the same with raw 120.0', raw: 120.0, sections: halfGrid, bpm: 120 },
    { name: 'one of two sections supports the half', raw: 120.45, sections: [grid(120.5, 0, 20), grid(120, 30, 20)], bpm: 120 },
    { name: 'no usable section, 119.5', raw: 119.5, sections: [], bpm: 119, evidence: { sections: 0, integerError: Infinity, halfError: Infinity } },
    { name: 'no usable section, 120.3', raw: 120.3, sections: [], bpm: 120 },
    { name: 'no usable section, 120.7', raw: 120.7, sections: [], bpm: 121 },
    { name: 'no usable section, 120.5', raw: 120.5, sections: [undefined], bpm: 120 },
    { name: 'the score decides over nearness', raw: 120.2, sections: [grid(121, 0, 20), grid(121, 50, 20)], bpm: 121 },
    { name: '16 ticks over 7.5 s are not usable', raw: 120.2, sections: [grid(120, 0, 7.5)], bpm: 120, evidence: { sections: 0 } },
    { name: '15 ticks over 20 s are not usable', raw: 120.2, sections: [grid(45, 0, 20).slice(0, 15)], bpm: 120, evidence: { sections: 0 } },
    {
      name: 'ticks that are not finite are dropped before counting',
      raw: 120.2,
      sections: [[...grid(120, 0, 7.5), Infinity, Number.NaN], [...grid(120, 0, 8), Number.NaN]],
      bpm: 120,
      evidence: { sections: 1 },
    },
    { name: 'unsorted ticks are sorted', raw: 120.45, sections: halfGrid.map((ticks) => [...ticks].reverse()), bpm: 120.5 },
  ];
  for (const { name, raw, sections, bpm, evidence = {}, errors = {} } of cases) {
    const choice = choosePracticalBpm(raw, sections.map((ticks) => ({ ticks })));
    assert.equal(choice.bpm, bpm, `${name}: bpm`);
    assert.equal(choice.rawBpm, raw, `${name}: rawBpm`);
    assert.equal(choice.halfBpmJustified, !Number.isInteger(bpm), `${name}: halfBpmJustified`);
    for (const [field, value] of Object.entries(evidence)) assert.equal(choice.tempoGridEvidence[field], value, `${name}: ${field}`);
    for (const [field, value] of Object.entries(errors)) near(choice.tempoGridEvidence[field], value, 0.0005, `${name}: ${field}`);
  }
});

test('practical BPM of an unusable raw tempo', () => {
  for (const raw of [0, -120, Infinity, Number.NaN, undefined]) {
    assert.deepEqual(choosePracticalBpm(raw, [{ ticks: grid(120, 0, 20) }]), { bpm: 0, rawBpm: raw, halfBpmJustified: false }, String(raw));
  }
});

test('tempo fields without a valid section', () => {
  const result = tempoResult([{ bpm: 0, ticks: [1] }], [{ bpm: 120 }]);
  assert.deepEqual(result, { ...NO_TEMPO, ticks: [] });
  for (const absent of ['rawBpm', 'halfBpmJustified', 'tempoGridEvidence', 'tempoSections', 'percivalBpm', 'percivalRaw', 'tempoDifference']) {
    assert.ok(!(absent in result), `${absent} is absent`);
  }
});

test('tempo fields from sections and the second method', () => {
  const section = (bpm, start) => ({ bpm, confidence: 3, start, end: start + 20, ticks: grid(bpm, start, 19) });
  const result = tempoResult([section(122, 0), section(122.2, 20), section(90, 40)], [{ bpm: 61.05, start: 0, end: 20 }]);
  assert.equal(result.bpm, 122);
  near(result.rawBpm, 122.1, 1e-9, 'rawBpm');
  assert.equal(result.tempoSectionMatches, 2);
  assert.equal(result.tempoSections.length, 3);
  near(result.percivalRaw, 122.1, 1e-9, 'second method aligned to the raw tempo');
  assert.equal(result.tempoConsensus, true);
  assert.equal(result.percivalBpm, 122);
  assert.deepEqual(result.ticks, [...section(122, 0).ticks, ...section(122.2, 20).ticks].sort((a, b) => a - b), 'ticks of the inliers only');
  assert.ok(!('inliers' in result) && !('sectionResults' in result));

  const withoutSecond = tempoResult([section(122, 0)], []);
  assert.deepEqual(
    [withoutSecond.percivalRaw, withoutSecond.percivalBpm, withoutSecond.tempoDifference, withoutSecond.tempoConsensus, withoutSecond.bpm],
    [0, 0, Infinity, false, 122],
  );
});
