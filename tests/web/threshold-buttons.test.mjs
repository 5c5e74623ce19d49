// The threshold buttons: their captions, and how they follow the hidden select.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { createShownPair, thresholdButtonStates, thresholdCaption } from '../../desktop-dist/threshold-buttons.js';

test('a button shows the level before the first middle dot of its option', () => {
  assert.equal(thresholdCaption('−72 dB · empfindlich'), '−72 dB');
  assert.equal(thresholdCaption('−48 dB · strict'), '−48 dB');
  assert.equal(thresholdCaption('−60 dB · normal · x'), '−60 dB');
  assert.equal(thresholdCaption('  −60 dB  '), '−60 dB');
});

test('exactly the button of the select value is pressed; all follow the select being disabled', () => {
  const thresholds = ['-72', '-60', '-48'];
  assert.deepEqual(
    thresholdButtonStates(thresholds, '-60', false).map((state) => [state.active, state.disabled]),
    [
      [false, false],
      [true, false],
      [false, false],
    ],
  );
  assert.deepEqual(
    thresholdButtonStates(thresholds, '-72', true).map((state) => [state.active, state.disabled]),
    [
      [true, true],
      [false, true],
      [false, true],
    ],
  );
  assert.deepEqual(
    thresholdButtonStates(thresholds, '', false).map((state) => state.active),
    [false, false, false],
  );
});

test('the buttons are redrawn at first and then only when value or disabled state change', () => {
  const moved = createShownPair();
  const seen = [
    ['-60', false],
    ['-60', false],
    ['-48', false],
    ['-48', false],
    ['-48', true],
    ['-48', true],
    ['-60', false],
  ].map(([value, disabled]) => moved(value, disabled));
  assert.deepEqual(seen, [true, false, true, false, true, false, true]);
});
