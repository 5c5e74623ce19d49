// Where the waveform drawing puts things: positions, gain, the grid from Sample 0 with its
// limits, the decimated column reading, the flag, the loop area and the legend; and what the
// painter draws for the edge cases of Sample 0 and the loop.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { paintWaveform } from '../../desktop-dist/waveform.js';
import {
  beatLines,
  columnExtent,
  columnReading,
  flagPosition,
  gridShown,
  loopArea,
  sampleX,
  secondsText,
  valueY,
  waveGain,
} from '../../desktop-dist/waveform-geometry.js';

test('samples map to x across the window and amplitudes to y with gain, clamped at 43 % of the height', () => {
  assert.equal(sampleX(44100, 44100, 8820, 1200), 0);
  assert.equal(sampleX(48510, 44100, 8820, 1200), 600);
  assert.equal(sampleX(52920, 44100, 8820, 1200), 1200);
  assert.equal(sampleX(0, 44100, 8820, 1200), -6000);
  const h = 180;
  const top = h / 2 - 0.43 * h;
  const cases = [
    { v: 0.05, gain: 32, y: top },
    { v: 1, gain: 1, y: top },
    { v: 4, gain: 1, y: top },
    { v: -1, gain: 1, y: h / 2 + 0.43 * h },
    { v: 0, gain: 32, y: h / 2 },
    { v: 0.5, gain: 1, y: h / 2 - 0.215 * h },
  ];
  for (const { v, gain, y } of cases) assert.ok(Math.abs(valueY(v, h, gain) - y) < 1e-9, `v ${v} gain ${gain}`);
  assert.deepEqual(['12', '1', '0', '', 'hoch', 32].map(waveGain), [12, 1, 1, 1, 1, 32]);
});

test('the grid shows with a loop or the metronome at 20 to 400 BPM only', () => {
  const cases = [
    { loop: false, metronome: true, bpm: 120, shown: true },
    { loop: true, metronome: false, bpm: 120, shown: true },
    { loop: false, metronome: false, bpm: 120, shown: false },
    { loop: false, metronome: true, bpm: 19.99, shown: false },
    { loop: false, metronome: true, bpm: 0, shown: false },
    { loop: false, metronome: true, bpm: 20, shown: true },
    { loop: false, metronome: true, bpm: 400, shown: true },
    { loop: true, metronome: true, bpm: 400.01, shown: false },
  ];
  for (const { loop, metronome, bpm, shown } of cases) assert.equal(gridShown(loop, metronome, bpm), shown, JSON.stringify({ loop, metronome, bpm }));
});

test('beats are counted from Sample 0, back into the part before it, with a bar every fourth', () => {
  // 120 BPM at 44,100 Hz: a beat every 22,050 samples; Sample 0 four beats in.
  const lines = beatLines(88200, 44100, 120, 0, 132300);
  assert.deepEqual(lines, [
    { at: 0, bar: true },
    { at: 22050, bar: false },
    { at: 44100, bar: false },
    { at: 66150, bar: false },
    { at: 88200, bar: true },
    { at: 110250, bar: false },
    { at: 132300, bar: false },
  ]);
  // A window starting between beats begins with the next one; fractional periods stay exact.
  const odd = beatLines(1000, 44100, 123.4, 1001, 100000);
  const period = (44100 * 60) / 123.4;
  assert.equal(odd[0].at, 1000 + period);
  assert.equal(odd.length, Math.floor((100000 - 1000) / period));
  assert.deepEqual(odd.slice(0, 4).map((line) => line.bar), [false, false, false, true]);
});

test('the grid stops below beat index 100,000, also when it starts at a negative index', () => {
  // 400 BPM at 8,000 Hz: a beat every 1,200 samples.
  const fromZero = beatLines(0, 8000, 400, 0, 1e12);
  assert.equal(fromZero.length, 100000);
  assert.equal(fromZero.at(-1).at, 99999 * 1200);
  const fromBefore = beatLines(12000, 8000, 400, 0, 1e12);
  assert.equal(fromBefore.length, 100010);
  assert.equal(fromBefore[0].at, 0);
  assert.equal(fromBefore.at(-1).at, 12000 + 99999 * 1200);
  assert.deepEqual(beatLines(0, 8000, 400, 99998 * 1200, 1e12).map((line) => line.at), [99998 * 1200, 99999 * 1200]);
});

// A sample array that counts how often it is read.
function countingSamples(length, value = 0.1) {
  const counter = { reads: 0 };
  const samples = new Proxy(new Float32Array(length).fill(value), {
    get(target, key) {
      if (typeof key === 'string' && /^\d+$/.test(key)) counter.reads += 1;
      return Reflect.get(target, key);
    },
  });
  return { samples, counter };
}

test('a column reads every sample up to 399, then about 200 of them', () => {
  const w = 1200;
  const cases = [
    { n: 399 * w, bucket: 399, step: 1, reads: 399 },
    { n: 400 * w, bucket: 400, step: 2, reads: 200 },
    { n: 799 * w, bucket: 799, step: 3, reads: 267 },
    // 20 minutes at 44,100 Hz.
    { n: 20 * 60 * 44100, bucket: 44100, step: 220, reads: 201 },
    // Fewer samples than pixels: one each.
    { n: 882, bucket: 1, step: 1, reads: 1 },
  ];
  for (const { n, bucket, step, reads } of cases) {
    assert.deepEqual(columnReading(n, w), { bucket, step }, `n ${n}`);
    const { samples, counter } = countingSamples(bucket);
    columnExtent(samples, 0, bucket, step);
    assert.equal(counter.reads, reads, `n ${n}`);
  }
});

test('a column always reaches the centre line', () => {
  assert.deepEqual(columnExtent([0.2, 0.5, 0.3], 0, 3, 1), [0, 0.5]);
  assert.deepEqual(columnExtent([-0.2, -0.5, -0.3], 0, 3, 1), [-0.5, 0]);
  assert.deepEqual(columnExtent([-0.2, 0.9, -0.7, 0.1], 0, 4, 2), [-0.7, 0]);
  assert.deepEqual(columnExtent([0.4], 0, 0, 1), [0, 0]);
});

test('the flag stands right of the line and inside the canvas', () => {
  const w = 1000;
  const cases = [
    { cut: 0, flag: { box: 0, text: 4 } },
    { cut: 500, flag: { box: 500, text: 504 } },
    { cut: 934, flag: { box: 934, text: 938 } },
    { cut: 970, flag: { box: 934, text: 938 } },
    { cut: 1000, flag: { box: 934, text: 938 } },
    { cut: -0.5, flag: null },
    { cut: 1000.5, flag: null },
  ];
  for (const { cut, flag } of cases) assert.deepEqual(flagPosition(cut, w), flag, `cut ${cut}`);
});

test('the loop area is clamped to the canvas and the legend gives seconds', () => {
  assert.deepEqual(loopArea(-50, 300, 1000), [0, 300]);
  assert.deepEqual(loopArea(200, 1500, 1000), [200, 1000]);
  assert.equal(loopArea(-300, -50, 1000), null);
  assert.equal(loopArea(1200, 1500, 1000), null);
  assert.equal(secondsText(44100, 44100), '1.000 s');
  assert.equal(secondsText(52920, 44100), '1.200 s');
  assert.equal(secondsText(0, 48000), '0.000 s');
});

// A 2D context that records what is painted, with the colour it is painted in.
function recordingContext() {
  const painted = [];
  let path = [];
  const ctx = {
    painted,
    fillStyle: '',
    strokeStyle: '',
    lineWidth: 1,
    font: '',
    clearRect() {},
    beginPath() {
      path = [];
    },
    moveTo(x, y) {
      path.push({ from: [x, y] });
    },
    lineTo(x, y) {
      path.at(-1).to = [x, y];
    },
    rect(x, y, width, height) {
      path.push({ rect: [x, y, width, height] });
    },
    stroke() {
      for (const line of path) painted.push({ line: [...line.from, ...line.to], colour: ctx.strokeStyle });
    },
    fill() {
      for (const { rect } of path) painted.push({ rect, colour: ctx.fillStyle });
    },
    fillRect(...rect) {
      painted.push({ rect, colour: ctx.fillStyle });
    },
    fillText(text, x, y) {
      painted.push({ text, at: [x, y], colour: ctx.fillStyle });
    },
  };
  return ctx;
}

function paint(fields) {
  const ctx = recordingContext();
  paintWaveform(ctx, {
    w: 100,
    h: 100,
    samples: new Float32Array(1000).fill(0.5),
    a: 0,
    b: 1000,
    start: 0,
    sampleRate: 1000,
    gain: 1,
    gridBpm: null,
    loop: null,
    playhead: null,
    ...fields,
  });
  return ctx.painted;
}

const coloured = (painted, colour) => painted.filter((entry) => entry.colour === colour);
const verticalsAt = (painted, colour) => coloured(painted, colour).filter((entry) => entry.line && entry.line[0] === entry.line[2]).map((entry) => entry.line[0]);

test('Sample 0 at the very start: no tint, the line at 0, the flag at 0 and its text at 4', () => {
  const painted = paint({ start: 0 });
  assert.deepEqual(coloured(painted, '#c5f4670b').map((entry) => entry.rect[2]), [0]);
  assert.deepEqual(verticalsAt(painted, '#d6ff9c'), [0]);
  assert.deepEqual(coloured(painted, '#c5f467').map((entry) => entry.rect), [[0, 0, 66, 17]]);
  assert.deepEqual(painted.filter((entry) => entry.text).map(({ text, at }) => ({ text, at })), [{ text: 'SAMPLE 0', at: [4, 12] }]);
});

test('Sample 0 right of the window tints it all without a marker; left of it neither', () => {
  const right = paint({ a: 0, b: 500, start: 800 });
  assert.deepEqual(coloured(right, '#c5f4670b').map((entry) => entry.rect[2]), [100]);
  assert.deepEqual(verticalsAt(right, '#d6ff9c'), []);
  assert.equal(right.some((entry) => entry.text), false);
  const left = paint({ a: 500, b: 1000, start: 100 });
  assert.deepEqual(coloured(left, '#c5f4670b').map((entry) => entry.rect[2]), [0]);
  assert.deepEqual(verticalsAt(left, '#d6ff9c'), []);
});

test('a column that straddles Sample 0 takes the dim colour, the next one the bright', () => {
  // Ten samples a column; Sample 0 inside the fifth column.
  const painted = paint({ start: 45 });
  const dim = coloured(painted, '#56634b').map((entry) => entry.rect[0]);
  const bright = coloured(painted, '#b9dd88').map((entry) => entry.rect[0]);
  assert.deepEqual(dim, [0, 1, 2, 3, 4]);
  assert.equal(bright[0], 5);
  assert.equal(bright.length, 95);
});

test('a loop that begins left of the window is filled from 0 and shows only its end edge', () => {
  const painted = paint({ a: 500, b: 1000, start: 0, loop: { start: 200, end: 750 } });
  assert.deepEqual(coloured(painted, '#c5f46716').map((entry) => entry.rect), [[0, 0, 50, 100]]);
  assert.deepEqual(verticalsAt(painted, '#c5f467'), [50]);
});

test('the grid, with bar lines on Sample 0, and the play head, unclamped', () => {
  // 60 BPM at 1,000 Hz: a beat every 1,000 samples; Sample 0 at 2,000 in a window of 8,000.
  const painted = paint({ samples: new Float32Array(8000), b: 8000, start: 2000, gridBpm: 60, playhead: 9000 });
  assert.deepEqual(verticalsAt(painted, '#c5f46735'), [25, 75]);
  assert.deepEqual(verticalsAt(painted, '#c5f46716'), [0, 12.5, 37.5, 50, 62.5, 87.5, 100]);
  assert.deepEqual(verticalsAt(painted, '#fff'), [112.5]);
});

test('an empty window paints the centre line and nothing else', () => {
  const painted = paint({ samples: new Float32Array(0), a: 0, b: 0, gridBpm: 120, playhead: 0 });
  assert.deepEqual(painted, [{ line: [0, 50, 100, 50], colour: '#293127' }]);
});
