import assert from 'node:assert/strict';
import { test } from 'node:test';
import { MIN_KEY_STRENGTH, canonicalKey, mergeKeyAnalysis, normalizeKey, summarizeKeys, trackKeySummary } from '../../desktop-dist/tonal-analysis.js';

const near = (actual, expected, what) => assert.ok(Math.abs(actual - expected) <= 1e-12, `${what}: ${actual} is not ${expected}`);

test('canonical key names', () => {
  const cases = [
    ['Db Major', 'C# Major'],
    ['Bb Minor', 'A# Minor'],
    ['Eb Minor', 'D# Minor'],
    ['C Major', 'C Major'],
    ['F# Minor', 'F# Minor'],
    ['C major', ''],
    ['Cb Major', ''],
    ['C#  Major', ''],
    [' C Major', ''],
    ['C Major ', ''],
    ['Dbm', ''],
    ['H Major', ''],
    ['', ''],
    [undefined, ''],
    [null, ''],
    [42, ''],
    [['C Major'], ''],
  ];
  for (const [value, expected] of cases) assert.equal(canonicalKey(value), expected, JSON.stringify(value));
});

test('flat tonics become sharps only before a blank', () => {
  for (const [text, expected] of [['Eb Minor', 'D# Minor'], ['Ab Major', 'G# Major'], ['Gb Minor', 'F# Minor'], ['Ebm', 'Ebm'], ['Bb', 'Bb'], ['C Major', 'C Major']]) {
    assert.equal(normalizeKey(text), expected, text);
  }
});

const estimate = (key, scale, strength, weight = 10) => ({ key, scale, strength, weight });

test('key summary', () => {
  assert.equal(MIN_KEY_STRENGTH, 0.3);
  const cases = [
    {
      name: 'one section, two names',
      estimates: [estimate('A', 'minor', 0.8), estimate('A', 'minor', 0.7), estimate('C', 'major', 0.6)],
      expect: { key: 'A Minor', keyCandidate: 'A Minor', keyAmbiguous: false, alternatives: ['C Major'] },
      numbers: { keyAgreement: 2 / 3, keyStrength: 0.75, keyMargin: 0.6 },
    },
    {
      name: 'equal votes: the name decides',
      estimates: [estimate('C', 'major', 0.5), estimate('A', 'minor', 0.5)],
      expect: { key: 'A Minor', keyAmbiguous: true, alternatives: ['C Major'] },
      numbers: { keyAgreement: 0.5, keyStrength: 0.5, keyMargin: 0 },
    },
    {
      name: 'a weak single estimate',
      estimates: [estimate('E', 'minor', 0.25)],
      expect: { key: '', keyCandidate: 'E Minor', keyAmbiguous: true, alternatives: ['E Minor'] },
      numbers: { keyStrength: 0.25, keyMargin: 1 },
    },
    {
      name: 'strength exactly at the minimum',
      estimates: [estimate('G', 'major', 0.3)],
      expect: { key: 'G Major', keyAmbiguous: true, alternatives: [] },
    },
    {
      name: 'unknown scales and invalid numbers are dropped; flat tonics count as sharps',
      estimates: [
        estimate('Eb', 'major', 0.6),
        estimate('C', 'dorian', 0.9),
        estimate('C', 'major', Number.NaN),
        estimate('C', 'major', 0.9, 0),
        estimate('C', 'major', -1),
        estimate('X', 'major', 0.9),
      ],
      expect: { key: 'D# Major', keyAmbiguous: false, alternatives: [] },
      numbers: { keyAgreement: 1, keyStrength: 0.6, keyMargin: 1 },
    },
    {
      name: 'ready names are used as they are',
      estimates: [{ name: 'Bb Minor', strength: 0.7, weight: 4 }, { name: 'A# Minor', strength: 0.5, weight: 4 }],
      expect: { key: 'A# Minor', alternatives: [] },
      numbers: { keyStrength: 0.6 },
    },
    {
      name: 'weights make the votes',
      estimates: [estimate('D', 'major', 0.6, 30), estimate('B', 'minor', 0.9, 5), estimate('G', 'major', 0.8, 5), estimate('A', 'major', 0.5, 1), estimate('E', 'minor', 0.4, 1)],
      expect: { key: 'D Major', alternatives: ['B Minor', 'G Major', 'A Major'] },
      numbers: { keyAgreement: 30 / 42, keyMargin: (18 - 4.5) / 18 },
    },
  ];
  for (const { name, estimates, expect, numbers = {} } of cases) {
    const summary = summarizeKeys(estimates);
    for (const [field, value] of Object.entries(expect)) assert.deepEqual(summary[field], value, `${name}: ${field}`);
    for (const [field, value] of Object.entries(numbers)) near(summary[field], value, `${name}: ${field}`);
  }
});

test('key summary without evidence', () => {
  const empty = { key: '', keyCandidate: '', keyAgreement: 0, keyStrength: 0, keyMargin: 0, keyAmbiguous: true, alternatives: [] };
  for (const estimates of [[], undefined, [estimate('C', 'major', 0)]]) assert.deepEqual(summarizeKeys(estimates), empty);
});

test('track key: alternatives widened by the correlation ranking, variable keys', () => {
  const scores = new Map([['C Major', 3], ['E Minor', 5], ['A Minor', 5], ['G Major', 1]]);
  const cases = [
    { name: 'ranking fills after the vote alternatives', estimates: [estimate('C', 'major', 0.8), estimate('G', 'major', 0.4)], expect: ['G Major', 'E Minor', 'A Minor'] },
    { name: 'without a key the candidate stays first', estimates: [estimate('C', 'major', 0.2)], expect: ['C Major', 'E Minor', 'A Minor'] },
    { name: 'ranking alone', estimates: [], expect: ['E Minor', 'A Minor', 'C Major'] },
  ];
  for (const { name, estimates, expect } of cases) {
    assert.deepEqual(trackKeySummary(estimates, [], scores).alternatives, expect, name);
  }
  for (const [keys, variable] of [[['C Major', '', 'C Major'], false], [['C Major', 'A Minor'], true], [['', ''], false], [[], false]]) {
    assert.equal(trackKeySummary([], keys, new Map()).keyVariable, variable, JSON.stringify(keys));
  }
});

test('merge with the key cross-check', () => {
  const primary = (fields) => ({ key: 'A Minor', keyCandidate: 'A Minor', alternatives: [], bpm: 120, ...fields });
  const cases = [
    {
      name: 'confirmed',
      primary: primary(),
      secondary: { status: 'ok', key: 'A Minor' },
      expect: { key: 'A Minor', essentiaKey: 'A Minor', keyFinderKey: 'A Minor', keyFinderStatus: 'ok', keyFinderError: '', keyConsensus: true, keyConflict: false, alternatives: [] },
    },
    {
      name: 'contradicted',
      primary: primary(),
      secondary: { status: 'ok', key: 'C Major' },
      expect: { key: 'A Minor', keyConsensus: false, keyConflict: true, alternatives: ['C Major'] },
    },
    {
      name: 'a weak candidate confirmed',
      primary: primary({ key: '', alternatives: ['A Minor'] }),
      secondary: { status: 'ok', key: 'A Minor' },
      expect: { key: '', essentiaKey: 'A Minor', keyConsensus: false, keyConflict: false, alternatives: ['A Minor'] },
    },
    { name: 'unknown', primary: primary(), secondary: { status: 'unknown', key: '' }, expect: { keyFinderKey: '', keyFinderStatus: 'unknown', keyConsensus: false, keyConflict: false } },
    {
      name: 'failed',
      primary: primary(),
      secondary: { status: 'error', error: 'Zusätzliche Tonartanalyse dauert zu lange.' },
      expect: { key: 'A Minor', keyFinderKey: '', keyFinderStatus: 'error', keyFinderError: 'Zusätzliche Tonartanalyse dauert zu lange.', keyConsensus: false, keyConflict: false },
    },
    { name: 'a flat text', primary: primary(), secondary: 'Eb Major', expect: { keyFinderStatus: 'ok', keyFinderKey: 'D# Major', keyConflict: true } },
    { name: 'an empty text', primary: primary(), secondary: '', expect: { keyFinderStatus: 'unknown', keyFinderKey: '' } },
    { name: 'nothing', primary: primary(), secondary: undefined, expect: { keyFinderStatus: 'unavailable', keyFinderKey: '', keyFinderError: '' } },
    {
      name: 'the cross-check key fills a third alternative',
      primary: primary({ key: 'C Major', keyCandidate: 'C Major', alternatives: ['C Major', 'E Minor', 'Bb Major'] }),
      secondary: { status: 'ok', key: 'G Major' },
      expect: { alternatives: ['E Minor', 'A# Major', 'G Major'] },
    },
    {
      name: 'three alternatives leave no room',
      primary: primary({ key: 'C Major', keyCandidate: 'C Major', alternatives: ['A Minor', 'E Minor', 'F Major'] }),
      secondary: { status: 'ok', key: 'G Major' },
      expect: { alternatives: ['A Minor', 'E Minor', 'F Major'], keyConflict: true },
    },
    {
      name: 'a cross-check key already among the alternatives keeps its place',
      primary: primary({ key: 'C Major', keyCandidate: 'C Major', alternatives: ['G Major', 'E Minor'] }),
      secondary: { status: 'ok', key: 'G Major' },
      expect: { alternatives: ['G Major', 'E Minor'] },
    },
    { name: 'without a candidate the key is the analysis key', primary: primary({ keyCandidate: '' }), secondary: undefined, expect: { essentiaKey: 'A Minor' } },
    { name: 'a flat key is stored with sharps', primary: primary({ key: 'Db Major', keyCandidate: 'Db Major' }), secondary: 'C# Major', expect: { key: 'C# Major', keyConsensus: true } },
  ];
  for (const { name, primary: record, secondary, expect } of cases) {
    const merged = mergeKeyAnalysis(record, secondary);
    for (const [field, value] of Object.entries(expect)) assert.deepEqual(merged[field], value, `${name}: ${field}`);
    assert.equal(merged.bpm, 120, `${name}: other fields are kept`);
    assert.ok(!merged.alternatives.includes(merged.key), `${name}: the key is no alternative`);
  }
});
