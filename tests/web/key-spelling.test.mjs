import assert from 'node:assert/strict';
import { test } from 'node:test';
import { displayKey, readKeySpelling, spellKey } from '../../desktop-dist/key-spelling.js';

test('spellKey writes the five black keys as flats only with flat spelling', () => {
  const cases = [
    ['C# Major', 'Db Major', 'C# Major'],
    ['D# Minor', 'Eb Minor', 'D# Minor'],
    ['F# Major', 'Gb Major', 'F# Major'],
    ['G# Minor', 'Ab Minor', 'G# Minor'],
    ['A# Major', 'Bb Major', 'A# Major'],
    ['C Major', 'C Major', 'C Major'],
    ['A Minor', 'A Minor', 'A Minor'],
    ['C#', 'C#', 'C#'],
    ['C#m', 'C#m', 'C#m'],
  ];
  for (const [key, flat, sharp] of cases) {
    assert.equal(spellKey(key, 'flat'), flat, `${key} with flats`);
    assert.equal(spellKey(key, 'sharp'), sharp, `${key} with sharps`);
  }
});

test('displayKey shows any incoming spelling in the chosen one, and nothing for no key', () => {
  const cases = [
    ['Db Major', 'flat', 'Db Major'],
    ['Db Major', 'sharp', 'C# Major'],
    ['D# Minor', 'flat', 'Eb Minor'],
    ['Bb Minor', 'sharp', 'A# Minor'],
    ['', 'flat', ''],
    [undefined, 'sharp', ''],
    [null, 'flat', ''],
  ];
  for (const [key, spelling, expected] of cases) assert.equal(displayKey(key, spelling), expected, `${key} with ${spelling}`);
});

test('only a stored "flat" chooses flats; unreadable storage gives sharps', () => {
  const storing = (value) => () => ({ getItem: (name) => (name === 'brv-key-spelling' ? value : null) });
  const cases = [
    ['flat', 'flat'],
    ['sharp', 'sharp'],
    ['Flat', 'sharp'],
    ['b', 'sharp'],
    [' flat', 'sharp'],
    [null, 'sharp'],
  ];
  for (const [stored, expected] of cases) assert.equal(readKeySpelling(storing(stored)), expected, String(stored));
  const refusing = () => {
    throw new DOMException('The operation is insecure.', 'SecurityError');
  };
  assert.equal(readKeySpelling(refusing), 'sharp');
});
