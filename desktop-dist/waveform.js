// The waveform canvas of the editor: a full redraw of the selected track's visible window,
// cheap enough for every animation frame while the track plays.
import { $ } from './dom.js';
import { loopSet, range } from './editor-view.js';
import {
  FLAG_HEIGHT,
  FLAG_TEXT_BASELINE,
  FLAG_WIDTH,
  beatLines,
  columnExtent,
  columnReading,
  columnSpan,
  flagPosition,
  loopArea,
  sampleX,
  secondsText,
  valueY,
} from './waveform-geometry.js';

// An eight-digit colour carries its alpha in the last two digits.
const COLOURS = {
  centre: '#293127',
  beat: '#c5f46716',
  bar: '#c5f46735',
  tint: '#c5f4670b',
  loopArea: '#c5f46716',
  loopEdge: '#c5f467',
  columnBefore: '#56634b',
  columnFrom: '#b9dd88',
  startLine: '#d6ff9c',
  flag: '#c5f467',
  flagText: '#15210b',
  playhead: '#fff',
};
const BEAT_WIDTH = 0.7;
const BAR_WIDTH = 1.2;
const FLAG_FONT = '10px Arial';

function verticalLine(ctx, x, h, colour, width = 1) {
  ctx.strokeStyle = colour;
  ctx.lineWidth = width;
  ctx.beginPath();
  ctx.moveTo(x, 0);
  ctx.lineTo(x, h);
  ctx.stroke();
}

// One column per pixel, each a rectangle one pixel wide on whole pixels, which the engines
// fill without smoothing its edges. Columns before Sample 0 come first, so the colour
// changes once.
function paintColumns(ctx, scene) {
  const { w, h, a, b, samples, start, gain } = scene;
  const { bucket, step } = columnReading(b - a, w);
  ctx.fillStyle = COLOURS.columnBefore;
  let before = true;
  for (let column = 0; column < w; column += 1) {
    const [begin, end] = columnSpan(column, a, b, w, bucket);
    if (before && begin >= start) {
      before = false;
      ctx.fillStyle = COLOURS.columnFrom;
    }
    const [min, max] = columnExtent(samples, begin, end, step);
    const top = valueY(max, h, gain);
    ctx.fillRect(column, top, 1, valueY(min, h, gain) - top);
  }
}

function paintGrid(ctx, scene, x) {
  for (const { at, bar } of beatLines(scene.start, scene.sampleRate, scene.gridBpm, scene.a, scene.b)) {
    verticalLine(ctx, x(at), scene.h, bar ? COLOURS.bar : COLOURS.beat, bar ? BAR_WIDTH : BEAT_WIDTH);
  }
}

function paintLoop(ctx, { loop, w, h }, x) {
  const x1 = x(loop.start);
  const x2 = x(loop.end);
  const area = loopArea(x1, x2, w);
  if (area) {
    ctx.fillStyle = COLOURS.loopArea;
    ctx.fillRect(area[0], 0, area[1] - area[0], h);
  }
  for (const edge of [x1, x2]) if (edge >= 0 && edge <= w) verticalLine(ctx, edge, h, COLOURS.loopEdge);
}

function paintStartMarker(ctx, cut, { w, h }) {
  const flag = flagPosition(cut, w);
  if (!flag) return;
  verticalLine(ctx, cut, h, COLOURS.startLine);
  ctx.fillStyle = COLOURS.flag;
  ctx.fillRect(flag.box, 0, FLAG_WIDTH, FLAG_HEIGHT);
  ctx.fillStyle = COLOURS.flagText;
  ctx.font = FLAG_FONT;
  ctx.fillText('SAMPLE 0', flag.text, FLAG_TEXT_BASELINE);
}

// Paints the scene on a context whose units are CSS pixels. The scene: w and h, the first
// channel's samples, the window [a, b), start (Sample 0), sampleRate, gain, gridBpm (the
// tempo when the grid shows, else null), loop ({ start, end } when a loop is set, else null)
// and playhead (a sample position while the track plays, else null).
export function paintWaveform(ctx, scene) {
  const { w, h, a, b } = scene;
  const x = (sample) => sampleX(sample, a, b - a, w);
  ctx.clearRect(0, 0, w, h);
  ctx.strokeStyle = COLOURS.centre;
  ctx.lineWidth = 1;
  ctx.beginPath();
  ctx.moveTo(0, h / 2);
  ctx.lineTo(w, h / 2);
  ctx.stroke();
  // An empty window has no positions.
  if (b <= a) return;
  if (scene.gridBpm !== null) paintGrid(ctx, scene, x);
  const cut = x(scene.start);
  ctx.fillStyle = COLOURS.tint;
  ctx.fillRect(0, 0, Math.min(w, Math.max(0, cut)), h);
  if (scene.loop) paintLoop(ctx, scene, x);
  paintColumns(ctx, scene);
  paintStartMarker(ctx, cut, scene);
  if (scene.playhead !== null) verticalLine(ctx, x(scene.playhead), h, COLOURS.playhead);
}

// The backing store follows the size on screen and the pixel ratio, and is reallocated
// (which clears it) only when either changes.
export function fitBackingStore(canvas, w, h) {
  const ratio = window.devicePixelRatio || 1;
  const width = Math.round(w * ratio);
  const height = Math.round(h * ratio);
  if (canvas.width !== width || canvas.height !== height) {
    canvas.width = width;
    canvas.height = height;
  }
  const ctx = canvas.getContext('2d');
  ctx.setTransform(ratio, 0, 0, ratio, 0, 0);
  return ctx;
}

// Draws the track on the canvas `wave` and writes the legend. `view`: gain, gridBpm,
// playhead as in the scene. Nothing happens without audio or while the editor is hidden.
export function drawWaveform(track, view) {
  const canvas = $('wave');
  const w = canvas.clientWidth;
  const h = canvas.clientHeight;
  if (!track?.buffer || !w || !h) return;
  const { buffer } = track;
  const [a, b] = range(track);
  const loop = loopSet(track) ? { start: track.loopStart, end: track.loopEnd } : null;
  paintWaveform(fitBackingStore(canvas, w, h), {
    ...view,
    w,
    h,
    a,
    b,
    samples: buffer.getChannelData(0),
    start: track.start,
    sampleRate: buffer.sampleRate,
    loop,
  });
  showText($('wave-start'), secondsText(a, buffer.sampleRate));
  showText($('wave-end'), secondsText(b, buffer.sampleRate));
}

// An unchanged legend is left alone, so that a redraw per frame does not make the page lay
// itself out again on the next size query.
function showText(element, text) {
  if (element.textContent !== text) element.textContent = text;
}
