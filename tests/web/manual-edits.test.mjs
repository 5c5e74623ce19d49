// The user's own tempo and key: what each edit stores, the rounding and limits of half and
// double, the status lines, and a loop that no longer fits at the typed tempo.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { MANUAL_STATUS, chooseKey, loopMisfitMessage, multiply, typeTempo } from '../../desktop-dist/manual-edits.js';
import { createTrack } from '../../desktop-dist/session.js';

function analysedTrack(fields = {}) {
  const result = { bpm: 120, key: 'C Major' };
  return Object.assign(createTrack({ name: 'a.wav' }, 'a'), { status: 'error', message: 'Analyse dauert zu lange.', result, ...fields });
}

// The page as the edits see it, recording each call in order.
function fakePage(ensureLoopRange = () => true) {
  const calls = [];
  return {
    calls,
    redraw: () => calls.push(['redraw']),
    showStatus: (id, text) => calls.push(['status', id, text]),
    showTempo: (bpm) => calls.push(['tempo', bpm]),
    // The meters must see the manual flag already set, so that they hide.
    updateConfidence: (track) => calls.push(['confidence', Boolean(track.bpmManual), Boolean(track.keyManual)]),
    toast: (text) => calls.push(['toast', text]),
    startMetronome: (track) => calls.push(['metronome', track.bpm]),
    updateKeyMore: (track) => calls.push(['key details', track.key]),
    ensureLoopRange: (track) => {
      calls.push(['loop', track.bpm]);
      return ensureLoopRange(track);
    },
  };
}

const unchanged = (track) => [track.status, track.message, track.result];

test('half and double round to two decimals and stay within 20 to 400 BPM', () => {
  const cases = [
    { bpm: 120.25, factor: 0.5, expect: 60.13 },
    { bpm: 120, factor: 2, expect: 240 },
    { bpm: 99.99, factor: 2, expect: 199.98 },
    { bpm: 250, factor: 2, expect: 400 },
    { bpm: 30, factor: 0.5, expect: 20 },
    { bpm: 39.99, factor: 0.5, expect: 20 },
    { bpm: 500, factor: 0.5, expect: 250 },
  ];
  for (const { bpm, factor, expect } of cases) {
    const track = analysedTrack({ bpm });
    const before = unchanged(track);
    const page = fakePage();
    multiply(track, factor, page);
    assert.equal(track.bpm, expect, `${bpm} × ${factor}`);
    assert.equal(track.bpmManual, true);
    assert.deepEqual(page.calls, [['tempo', expect], ['status', 'tempo-status', MANUAL_STATUS], ['confidence', true, false], ['metronome', expect], ['redraw']]);
    assert.deepEqual(unchanged(track), before, 'status, message and result stay');
  }
});

test('half or double without a tempo changes nothing', () => {
  const track = analysedTrack({ bpm: 0 });
  const page = fakePage();
  multiply(track, 2, page);
  assert.deepEqual([track.bpm, track.bpmManual, page.calls], [0, undefined, []]);
});

test('a typed tempo is stored as typed, without limits; an empty field is no tempo', () => {
  const cases = [
    { text: '128', bpm: 128 },
    { text: '120.126', bpm: 120.126 },
    { text: '450', bpm: 450 },
    { text: '', bpm: 0 },
  ];
  for (const { text, bpm } of cases) {
    const track = analysedTrack({ bpm: 120 });
    const page = fakePage();
    typeTempo(track, text, page);
    assert.deepEqual([track.bpm, track.bpmManual], [bpm, true], JSON.stringify(text));
    assert.deepEqual(page.calls, [['status', 'tempo-status', MANUAL_STATUS], ['confidence', true, false], ['metronome', bpm], ['redraw']]);
  }
});

test('a tempo edit re-places an active loop and switches it off when it no longer fits', () => {
  for (const fits of [true, false]) {
    const edits = [(track, page) => typeTempo(track, '300', page), (track, page) => multiply(track, 2, page)];
    for (const edit of edits) {
      const track = analysedTrack({ bpm: 150, loopEnabled: true, loopStart: 100, loopEnd: 200 });
      const page = fakePage(() => fits);
      edit(track, page);
      const loopCalls = page.calls.filter(([call]) => call === 'loop' || call === 'toast');
      assert.deepEqual(loopCalls, fits ? [['loop', 300]] : [['loop', 300], ['toast', loopMisfitMessage(4)]]);
      assert.deepEqual([track.loopEnabled, track.loopStart, track.loopEnd], [fits, 100, 200]);
    }
  }
  assert.equal(loopMisfitMessage(4), '4-Takt-Loop passt ab Sample 0 bei diesem BPM-Wert nicht in den Track.');
});

test('a chosen key is stored with its status line; loop and tempo are not touched', () => {
  for (const key of ['A# Minor', '']) {
    const track = analysedTrack({ bpm: 120, key: 'C Major', loopEnabled: true });
    const before = unchanged(track);
    const page = fakePage(() => false);
    chooseKey(track, key, page);
    assert.deepEqual([track.key, track.keyManual, track.bpmManual, track.loopEnabled], [key, true, undefined, true]);
    assert.deepEqual(page.calls, [['status', 'key-status', MANUAL_STATUS], ['confidence', false, true], ['key details', key], ['redraw']]);
    assert.deepEqual(unchanged(track), before);
  }
});
