// The bar segments from Sample 0, their labels and painting on the overlay, the hit test,
// and the length readout's texts.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { loopPreviewSegments, musicalLength } from '../../desktop-dist/audio.js';
import { deviation, fixed, labelFor, lengthText, trimReadout } from '../../desktop-dist/length-readout.js';
import { segmentAt, segmentPaint, segmentsOf } from '../../desktop-dist/loop-overlay-layout.js';

const RATE = 44100;
const BAR = 88200; // 120 BPM
const START = 1000;
const fromStart = (seconds) => START + Math.round(seconds * RATE);

test('30 s at 120 BPM give three 4-bar segments; short tracks give 2-bar, 1-bar or no segments', () => {
  const cases = [
    { seconds: 30, labels: ['1–4', '5–8', '9–12'] },
    { seconds: 6, labels: ['1–2'] },
    { seconds: 2, labels: ['1'] },
    { seconds: 1.99, labels: [] },
    // 1 ms short of 4 bars counts as 4, and the segment ends at the track's end.
    { seconds: 7.999, labels: ['1–4'] },
  ];
  for (const { seconds, labels } of cases) {
    const total = fromStart(seconds);
    const segments = loopPreviewSegments(total, START, RATE, 120);
    assert.deepEqual(segments.map(labelFor), labels, `${seconds} s`);
    segments.forEach((segment, i) => {
      assert.equal(segment.index, i);
      if (i > 0) assert.equal(segment.startSample, segments[i - 1].endSample, 'segments touch');
    });
  }
  const thirty = loopPreviewSegments(fromStart(30), START, RATE, 120);
  assert.deepEqual(thirty[1], { index: 1, firstBar: 5, lastBar: 8, bars: 4, startSample: START + 4 * BAR, endSample: START + 8 * BAR });
  assert.equal(loopPreviewSegments(fromStart(7.999), START, RATE, 120)[0].endSample, fromStart(7.999));
});

test('300 bars give 64 segments, "1–4" to "253–256"; unusable input gives none', () => {
  const segments = loopPreviewSegments(START + 300 * BAR, START, RATE, 120);
  assert.equal(segments.length, 64);
  assert.deepEqual([labelFor(segments[0]), labelFor(segments[63])], ['1–4', '253–256']);
  for (const args of [[0, 0, RATE, 120], [1000, 1000, RATE, 120], [1000.5, 0, RATE, 120], [1e6, 0, RATE, 0], [1e6, 0, Number.NaN, 120]]) {
    assert.deepEqual(loopPreviewSegments(...args), [], JSON.stringify(args));
  }
});

test('the readout texts: perfect loop, too long, too short, no standard count', () => {
  const cases = [
    { seconds: 8, text: '4 Bars · 16 Beats · ✓ Perfect Loop', perfect: true },
    { seconds: 8.1, text: '4.05 Bars · 16.2 Beats · 100 ms zu lang für 4 Bars' },
    { seconds: 7.9, text: '3.95 Bars · 15.8 Beats · 100 ms zu kurz für 4 Bars' },
    { seconds: 10, text: '5 Bars · 20 Beats' },
    { seconds: 8.003, text: '4 Bars · 16 Beats · 3.0 ms zu lang für 4 Bars' },
  ];
  for (const { seconds, text, perfect = false } of cases) {
    const length = musicalLength(fromStart(seconds), START, RATE, 120);
    assert.equal(lengthText(length), text, `${seconds} s`);
    assert.equal(length.perfect, perfect);
  }
  assert.deepEqual([fixed(4.5), fixed(8), fixed(12.34), fixed(4.05)], ['4.5', '8', '12.3', '4.05']);
  assert.deepEqual([deviation(-3), deviation(9.96), deviation(100.4), deviation(-10)], ['3.0', '10.0', '100', '10']);
  assert.equal(trimReadout(44100, 44100), 'Sample 0 automatisch · 1000.00 ms entfernt');
});

const state = (fields = {}) => ({
  total: START + 300 * BAR,
  start: START,
  rate: RATE,
  bpm: 120,
  previewActive: false,
  loopStart: 0,
  loopEnd: 0,
  viewStart: 0,
  viewEnd: START + 300 * BAR,
  ...fields,
});

test('segments show only for a shown editor at 20–400 BPM', () => {
  assert.equal(segmentsOf(state(), true).length, 64);
  assert.deepEqual(segmentsOf(state(), false), []);
  assert.deepEqual(segmentsOf(null, true), []);
  assert.deepEqual(segmentsOf(state({ bpm: 410 }), true), []);
  assert.deepEqual(segmentsOf(state({ bpm: 0 }), true), []);
});

test('zoomed in: segments out of view are skipped, one cut on the left keeps an edge at 0.5 px and none where it leaves on the right', () => {
  // 1,000 px over bars 3.5 to 7.5: segment "1–4" is cut on the left, "5–8" on the right.
  const view = state({ viewStart: START + 3.5 * BAR, viewEnd: START + 7.5 * BAR });
  const segments = segmentsOf(view, true);
  const paints = segments.map((segment) => segmentPaint(segment, view, -1, 1000, 180, () => 20));
  assert.equal(paints.filter(Boolean).length, 2);
  const [first, second] = paints;
  assert.deepEqual([first.left, first.right, first.edges], [0, 125, [0.5, 124.5]]);
  assert.deepEqual([second.left, second.right, second.edges], [125, 1000, [125.5]]);
  assert.deepEqual([first.fill, second.fill], ['rgba(197,244,103,.055)', 'rgba(197,244,103,.025)']);
  assert.equal(first.label.text, '1–4');
  assert.deepEqual(first.label.box, { x: (125 - 32) / 2, y: 158, width: 32, height: 18, fill: 'rgba(18,21,19,.82)' });
  // The box is centred in the visible part, and starts 2 px inside one narrower than it.
  assert.equal(second.label.box.x, 125 + (875 - 32) / 2);
  const wide = segmentPaint(segments[0], view, -1, 1000, 180, () => 120);
  assert.equal(wide.label.box.x, 2);
});

test('the active segment and the hovered one; a part narrower than 31 px has no label', () => {
  const segments = segmentsOf(state(), true);
  const [one, two] = segments;
  const active = state({ previewActive: true, loopStart: two.startSample, loopEnd: two.endSample, viewEnd: START + 8 * BAR });
  const paintOne = segmentPaint(one, active, 0, 1000, 180, () => 20);
  const paintTwo = segmentPaint(two, active, 0, 1000, 180, () => 20);
  assert.equal(paintOne.fill, 'rgba(197,244,103,.12)');
  assert.deepEqual([paintTwo.fill, paintTwo.edge, paintTwo.label.colour, paintTwo.label.box.fill], [
    'rgba(197,244,103,.20)',
    { colour: 'rgba(197,244,103,.95)', width: 1.5 },
    '#15210b',
    'rgba(197,244,103,.96)',
  ]);
  // Marked but with other bounds (a loop re-placed to 16 beats): not active.
  const moved = state({ previewActive: true, loopStart: two.startSample, loopEnd: two.endSample + 1 });
  assert.equal(segmentPaint(two, moved, -1, 1000, 180, () => 20).fill, 'rgba(197,244,103,.025)');
  // The whole 300 bars on 1,000 px: a 4-bar segment is 13.3 px wide.
  assert.equal(segmentPaint(one, state(), -1, 1000, 180, () => 20).label, null);
});

test('the hit test finds the segment under an x, clamped to the overlay', () => {
  const view = state({ viewStart: START, viewEnd: START + 12 * BAR });
  const segments = segmentsOf(view, true);
  const at = (x) => segmentAt(segments, view, x, 1200)?.index ?? -1;
  assert.deepEqual([at(0), at(399), at(400), at(1199), at(-10), at(5000)], [0, 0, 1, 2, 0, 3]);
  const before = state({ viewStart: 0, viewEnd: START + 4 * BAR });
  assert.equal(segmentAt(segmentsOf(before, true), before, 0, 1000), null);
});
