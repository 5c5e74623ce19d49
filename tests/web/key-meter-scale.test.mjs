// The key meter's display scale: tier texts in both languages, the rescaled score, the title.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { keyMeterTitle, shownKeyScore, tierRange } from '../../desktop-dist/key-meter-scale.js';

test('the eight tier texts, German and English, name their ranges; other texts none', () => {
  const cases = [
    ['Sehr sicher ✓', [85, 100]],
    ['Very confident ✓', [85, 100]],
    [' Sicher erkannt ', [65, 84]],
    ['Confidently detected', [65, 84]],
    ['Gute Übereinstimmung', [45, 64]],
    ['Good agreement', [45, 64]],
    ['Bitte kurz prüfen', [15, 44]],
    ['Please check', [15, 44]],
    ['Manuell festgelegt', null],
    ['Tonart nicht eindeutig', null],
    ['', null],
  ];
  for (const [status, range] of cases) {
    const found = tierRange(status);
    assert.deepEqual(found && [found.lo, found.hi], range, status);
  }
});

test('a raw score is placed in the tier range', () => {
  const secure = tierRange('Sicher erkannt');
  const cases = [['56%', secure, 76], ['0%', secure, 65], ['100%', secure, 84], ['150%', secure, 84], ['-4%', secure, 65], ['', secure, 65], ['50%', tierRange('Bitte kurz prüfen'), 30]];
  for (const [width, range, shown] of cases) assert.equal(shownKeyScore(width, range), shown, `${width} in ${range.lo}–${range.hi}`);
});

test('the title names the tier in the page language', () => {
  assert.equal(keyMeterTitle('Sicher erkannt', 'de'), 'Tonart: Sicher erkannt');
  assert.equal(keyMeterTitle('Confidently detected', 'en'), 'Key: Confidently detected');
  assert.equal(keyMeterTitle('Sicher erkannt', undefined), 'Tonart: Sicher erkannt');
});
