// Loop placement on the Sample 0 grid: the nearest beat to a target, the last beat on which a
// whole loop fits, refusals, re-placement of a preview's bounds, and a preview's clamping.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { beatAnchor, ensureLoopRange, loopValid, placeLoop, previewBounds } from '../../desktop-dist/loop-placement.js';
import { createTrack } from '../../desktop-dist/session.js';

// 44,100 Hz at 120 BPM: a beat is 22,050 samples, 16 beats 352,800.
function track(fields = {}) {
  const { length = 882000, ...rest } = fields;
  const buffer = { sampleRate: 44100, length };
  return Object.assign(createTrack({ name: 'a.wav' }, 'a'), { buffer, start: 1000, bpm: 120, ...rest });
}

test('placeLoop takes the grid beat nearest the target, from Sample 0 to the last beat a whole loop fits on', () => {
  const cases = [
    { target: 300000, bounds: [309700, 662500] },
    { target: 0, bounds: [1000, 353800] },
    { target: 881999, bounds: [508150, 860950] },
    { target: undefined, bounds: [1000, 353800] },
    // Exactly half a beat after beat 3 goes to beat 4.
    { target: 1000 + 3.5 * 22050, bounds: [1000 + 4 * 22050, 1000 + 4 * 22050 + 352800] },
  ];
  for (const { target, bounds } of cases) {
    const t = track();
    assert.equal(placeLoop(t, target), true, String(target));
    assert.deepEqual([t.loopStart, t.loopEnd], bounds, String(target));
  }
  assert.equal(beatAnchor(track()), 1000 / 44100);
});

test('placeLoop refuses a tempo outside 20–400 BPM and a track without room for a whole loop after Sample 0', () => {
  const cases = [
    { what: '19.99 BPM', fields: { bpm: 19.99 } },
    { what: '400.01 BPM', fields: { bpm: 400.01 } },
    { what: 'no audio', fields: { buffer: undefined } },
    { what: 'one sample short of 16 beats after Sample 0', fields: { length: 1000 + 352799 } },
    { what: 'exactly 16 beats from Sample 0 at 0', fields: { length: 352800, start: 0 } },
  ];
  for (const { what, fields } of cases) {
    const t = track(fields);
    assert.equal(placeLoop(t, 0), false, what);
    assert.deepEqual([t.loopStart, t.loopEnd], [0, 0], what);
  }
  assert.equal(placeLoop(track({ bpm: 20 }), 0), false, 'a 48 s loop does not fit in 20 s');
  // Exactly 16 beats after a Sample 0 above 0: the loop runs from Sample 0 to the end.
  const exact = track({ length: 1000 + 352800 });
  assert.equal(placeLoop(exact, 5000), true);
  assert.deepEqual([exact.loopStart, exact.loopEnd], [1000, 353800]);
  assert.equal(placeLoop(track({ bpm: 400, length: 400000 }), 0), true);
});

test('ensureLoopRange turns a preview of bars 5–8 into 16 beats on the beat nearest its start, and follows a new Sample 0', () => {
  const t = track({ loopEnabled: true, loopStart: 1000 + 4 * 88200, loopEnd: 1000 + 8 * 88200 });
  assert.equal(ensureLoopRange(t), true);
  assert.deepEqual([t.loopStart, t.loopEnd], [1000 + 4 * 88200, 1000 + 4 * 88200 + 352800]);
  // Sample 0 moves by 37 samples: the loop start moves with it and keeps its 16 beats.
  t.start += 37;
  assert.equal(ensureLoopRange(t), true);
  assert.deepEqual([t.loopStart, t.loopEnd], [1037 + 4 * 88200, 1037 + 4 * 88200 + 352800]);
  // Without bounds the loop starts at Sample 0; at a tempo where it no longer fits, false.
  const bare = track({ loopEnabled: true });
  assert.equal(ensureLoopRange(bare), true);
  assert.deepEqual([bare.loopStart, bare.loopEnd], [1000, 353800]);
  bare.bpm = 21;
  assert.equal(ensureLoopRange(bare), false);
  assert.equal(ensureLoopRange(track({ buffer: undefined })), false);
});

test('loopValid asks for audio, a loop switched on and whole bounds at least two samples apart', () => {
  const cases = [
    { fields: { loopEnabled: true, loopStart: 10, loopEnd: 12 }, valid: true },
    { fields: { loopEnabled: true, loopStart: 10, loopEnd: 11 }, valid: false },
    { fields: { loopEnabled: false, loopStart: 10, loopEnd: 100 }, valid: false },
    { fields: { loopEnabled: true, loopStart: 10.5, loopEnd: 100 }, valid: false },
    { fields: { loopEnabled: true, loopStart: 10, loopEnd: 100, buffer: undefined }, valid: false },
  ];
  for (const { fields, valid } of cases) assert.equal(loopValid(track(fields)), valid, JSON.stringify(fields));
});

test('a preview range is clamped to Sample 0 and the end of the track, and refused below two samples', () => {
  const t = track();
  assert.deepEqual(previewBounds(t, 0, 5000.4), { start: 1000, end: 5000 });
  assert.deepEqual(previewBounds(t, 800000, 900000), { start: 800000, end: 882000 });
  assert.deepEqual(previewBounds(t, '2000', '2002'), { start: 2000, end: 2002 });
  assert.equal(previewBounds(t, 2000, 2001), null);
  assert.equal(previewBounds(t, 'x', 5000), null);
});
