// The waveform's gestures: wheel zoom and pan steps, and when Space plays.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { panDetail, spacePlays, wheelDelta, wheelGesture, wheelZoom } from '../../desktop-dist/wave-gesture-rules.js';

test('a Ctrl-wheel step zooms by its size, between 2 and 8 units, within the slider', () => {
  for (const [value, delta, next] of [
    [0, -100, 6],
    [0, -300, 8],
    [50, 10, 48],
    [50, -18, 52],
    [50, 90, 45],
    [97, -100, 100],
    [3, 100, 0],
    ['', -100, 6],
    ['abc', -36, 2],
  ]) {
    assert.equal(wheelZoom(value, delta), next, `value ${value}, delta ${delta}`);
  }
});

test('a Ctrl-wheel step that cannot move the slider changes nothing', () => {
  assert.equal(wheelZoom(0, 100), null);
  assert.equal(wheelZoom(100, -100), null);
});

test('a Shift-wheel step pans by its size, between 0.06 and 0.2 of the view', () => {
  assert.deepEqual(panDetail(100), { direction: 1, amount: 0.2 });
  assert.deepEqual(panDetail(20), { direction: 1, amount: 0.06 });
  assert.deepEqual(panDetail(-50), { direction: -1, amount: 0.1 });
  assert.deepEqual(panDetail(-400), { direction: -1, amount: 0.2 });
});

test('the vertical step counts first, the horizontal one only without it', () => {
  assert.equal(wheelDelta({ deltaX: 30, deltaY: -40 }), -40);
  assert.equal(wheelDelta({ deltaX: 30, deltaY: 0 }), 30);
  assert.equal(wheelDelta({ deltaX: 0, deltaY: 0 }), 0);
});

test('Ctrl or Meta zoom, also with Shift; Shift alone pans; a plain wheel is left alone', () => {
  for (const [keys, gesture] of [
    [{ ctrlKey: true }, 'zoom'],
    [{ metaKey: true }, 'zoom'],
    [{ ctrlKey: true, shiftKey: true }, 'zoom'],
    [{ shiftKey: true }, 'pan'],
    [{ altKey: true }, null],
    [{}, null],
  ]) {
    assert.equal(wheelGesture({ ctrlKey: false, metaKey: false, shiftKey: false, ...keys }), gesture, JSON.stringify(keys));
  }
});

test('Space plays when pressed alone outside controls with a playable editor', () => {
  const space = { code: 'Space', repeat: false, ctrlKey: false, metaKey: false, altKey: false, shiftKey: false };
  const free = { inControl: false, playDisabled: false, editorHidden: false };
  assert.equal(spacePlays(space, free), true);
  for (const [change, why] of [
    [{ code: 'Enter' }, 'another key'],
    [{ code: 'KeyS' }, 'a letter'],
    [{ repeat: true }, 'auto-repeat'],
    [{ ctrlKey: true }, 'Ctrl'],
    [{ metaKey: true }, 'Meta'],
    [{ altKey: true }, 'Alt'],
    [{ shiftKey: true }, 'Shift'],
  ]) {
    assert.equal(spacePlays({ ...space, ...change }, free), false, why);
  }
  for (const [change, why] of [
    [{ inControl: true }, 'focus in a control'],
    [{ playDisabled: true }, 'play disabled'],
    [{ editorHidden: true }, 'editor hidden'],
  ]) {
    assert.equal(spacePlays(space, { ...free, ...change }), false, why);
  }
});
