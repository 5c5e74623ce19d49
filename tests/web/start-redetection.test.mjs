// Sample 0 set by detection: the index rules of setStart, the loop that must follow it, and
// the re-detection at another threshold with its toasts.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { createTrack } from '../../desktop-dist/session.js';
import {
  NO_START_MESSAGE,
  REDETECTED_MESSAGE,
  createStartEditing,
  loopLostMessage,
  startIndex,
} from '../../desktop-dist/start-redetection.js';

const RATE = 44100;

// A mono buffer as the decoder leaves it.
function bufferOf(samples) {
  return { length: samples.length, sampleRate: RATE, numberOfChannels: 1, getChannelData: () => samples };
}

// Quiet signal (about −54 dBFS) at 1,000 to 2,000, silence, then loud from 3,000: −60 dB
// hears the quiet part, −48 dB only the loud one.
function quietThenLoud() {
  const samples = new Float32Array(8000);
  samples.fill(0.002, 1000, 2000);
  samples.fill(0.5, 3000);
  return samples;
}

function fakePage(track, ensureLoopRange = () => true) {
  const calls = [];
  return {
    calls,
    current: () => track,
    stop: () => calls.push(['stop']),
    updateEdit: () => calls.push(['updateEdit', track.start]),
    render: () => calls.push(['render']),
    toast: (text) => calls.push(['toast', text]),
    ensureLoopRange: (t) => {
      calls.push(['loop', t.start]);
      return ensureLoopRange(t);
    },
  };
}

function decodedTrack(samples, fields = {}) {
  return Object.assign(createTrack({ name: 'a.wav' }, 'a'), { status: 'ready', buffer: bufferOf(samples), ...fields });
}

test('a start index is rounded halves upward and kept within the track; no number is 0', () => {
  for (const [value, index] of [
    [10.5, 11],
    [10.49, 10],
    ['25', 25],
    [-3, 0],
    [1000, 99],
    [99.6, 99],
    ['abc', 0],
    [Number.NaN, 0],
    [Infinity, 0],
  ]) {
    assert.equal(startIndex(value, 100), index, String(value));
  }
});

test('setStart stops playback, sets Sample 0 and redraws the editor', () => {
  const track = decodedTrack(new Float32Array(100));
  const page = fakePage(track);
  createStartEditing(page).setStart(42.5);
  assert.equal(track.start, 43);
  assert.deepEqual(page.calls, [['stop'], ['updateEdit', 43]]);
});

test('a loop is placed again at the new Sample 0, and switched off with a message when none fits', () => {
  const kept = decodedTrack(new Float32Array(100), { loopEnabled: true });
  const keptPage = fakePage(kept, () => true);
  createStartEditing(keptPage).setStart(5);
  assert.equal(kept.loopEnabled, true);
  assert.deepEqual(keptPage.calls, [['stop'], ['loop', 5], ['updateEdit', 5]]);

  const lost = decodedTrack(new Float32Array(100), { loopEnabled: true, loopBars: 4 });
  const lostPage = fakePage(lost, () => false);
  createStartEditing(lostPage).setStart(5);
  assert.equal(lost.loopEnabled, false);
  assert.deepEqual(lostPage.calls, [['stop'], ['loop', 5], ['toast', loopLostMessage(4)], ['updateEdit', 5]]);
  assert.equal(loopLostMessage(4), 'Ab dem neuen Sample 0 passt kein vollständiger 4-Takt-Loop mehr in den Track.');
});

test('re-detection at another threshold moves Sample 0 and keeps the threshold', () => {
  const track = decodedTrack(quietThenLoud(), { start: 1000, bpm: 120, key: 'C Major' });
  const page = fakePage(track);
  const editing = createStartEditing(page);
  editing.redetect('-48');
  assert.equal(track.threshold, -48);
  assert.equal(track.start, 3000);
  assert.equal(track.silent, false);
  assert.deepEqual([track.bpm, track.key], [120, 'C Major']);
  assert.deepEqual(page.calls, [['stop'], ['updateEdit', 3000], ['render'], ['toast', REDETECTED_MESSAGE]]);

  editing.redetect('-60');
  assert.equal(track.start, 1000);
});

test('re-detection without an onset goes back to the first sample and marks the track silent', () => {
  const track = decodedTrack(new Float32Array(8000).fill(0.0001), { start: 500 });
  const page = fakePage(track);
  createStartEditing(page).redetect('-72');
  assert.deepEqual([track.start, track.silent, track.threshold], [0, true, -72]);
  assert.deepEqual(page.calls.at(-1), ['toast', NO_START_MESSAGE]);
});

test('without decoded audio nothing changes', () => {
  const track = createTrack({ name: 'a.wav' }, 'a');
  const page = fakePage(track);
  const editing = createStartEditing(page);
  editing.redetect('-48');
  editing.setStart(10);
  assert.deepEqual([track.threshold, track.start, page.calls], [-60, 0, []]);
});
