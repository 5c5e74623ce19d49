// The key details: harmonic keys of a major and a minor key, the next likely keys after the
// analysis and after a change by hand, the tuning text, and the notes in their order.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { harmonicKeys, keyNotes, nextKeys, tuningText } from '../../desktop-dist/key-details.js';

test('harmonic keys: the relative key, then a fifth above and below', () => {
  const cases = [
    ['A Minor', ['C Major', 'E Minor', 'D Minor']],
    ['C Major', ['A Minor', 'G Major', 'F Major']],
    ['F# Minor', ['A Major', 'C# Minor', 'B Minor']],
    ['Db Major', ['A# Minor', 'G# Major', 'F# Major']],
    ['B Major', ['G# Minor', 'F# Major', 'E Major']],
    ['', []],
    ['H Major', []],
    ['C major', []],
    [undefined, []],
  ];
  for (const [key, expected] of cases) assert.deepEqual(harmonicKeys(key), expected, String(key));
});

test('next keys: the analysis key first after a change by hand, its candidate when it named none, at most two', () => {
  const result = { key: 'A Minor', essentiaKey: 'A Minor', alternatives: ['C Major', 'E Minor', 'D Minor'] };
  const cases = [
    { what: 'analysed', track: { key: 'A Minor', result }, next: ['C Major', 'E Minor'] },
    { what: 'changed by hand', track: { key: 'C Major', result }, next: ['A Minor', 'E Minor'] },
    { what: 'no key named', track: { key: '', result: { key: '', essentiaKey: 'A Minor', alternatives: ['A Minor', 'C Major'] } }, next: ['A Minor', 'C Major'] },
    { what: 'flats read as sharps', track: { key: 'C# Major', result: { key: 'Db Major', essentiaKey: 'Bb Minor' } }, next: ['A# Minor'] },
    { what: 'no result', track: { key: 'C Major' }, next: [] },
  ];
  for (const { what, track, next } of cases) assert.deepEqual(nextKeys(track), next, what);
});

test('notes in their order; an unknown cross-check adds none', () => {
  assert.deepEqual(keyNotes({ keyConflict: true, tuningErrors: ['x'], tonalErrors: [], keyFinderStatus: 'unknown' }), [
    'Analyseverfahren widersprechen sich',
    'Stimmungsmessung unvollständig',
  ]);
  assert.deepEqual(
    keyNotes({ keyConflict: true, keyVariable: true, tuningVariable: true, tonalErrors: ['a'], tuningErrors: ['b'], keyFinderStatus: 'error' }),
    [
      'Analyseverfahren widersprechen sich',
      'Abweichende Tonartkandidaten in einzelnen Abschnitten',
      'Stimmungsmessungen streuen',
      'Tonartanalyse unvollständig',
      'Stimmungsmessung unvollständig',
      'Tonart-Gegenprüfung nicht verfügbar',
    ],
  );
  assert.deepEqual(keyNotes({ keyFinderStatus: 'unavailable' }), ['Tonart-Gegenprüfung nicht verfügbar']);
  assert.deepEqual(keyNotes(undefined), []);
});

test('the tuning text: whole Hz, standard tuning as 440 Hz, nothing without a measurement', () => {
  const cases = [[0, ''], [undefined, ''], [441.02, '440 Hz'], [431.35, '431 Hz'], [446, '446 Hz']];
  for (const [frequency, text] of cases) assert.equal(tuningText(frequency), text, String(frequency));
});
