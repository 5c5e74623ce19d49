// The Brelvane mark: a dark rounded tile with a lime "sample 0" cue marker, the
// flat pre-roll before it and the waveform that starts at it.
// Drawn on a 32-unit grid; every edge is snapped to whole pixels of the target
// size so the mark stays crisp at 16 and 24 px.
import { roundRect, difference, polygon } from './shapes.mjs';
import { solid, verticalGradient } from './raster.mjs';

const COLOURS = {
  accent: '#c5f467',
  tileTop: '#1b1d1f',
  tileBottom: '#101112',
  rim: '#2c3033',
  preRoll: '#56663a',
};

const GRID = 32;
const CENTRE = 16;
// Runs under the marker's stem so that its end never shows.
const PRE_ROLL = { x: 3, width: 8, above: 1, below: 1 };
const MARKER = { x: 10, width: 2, above: 11, below: 12, overhang: 2 };
// The waveform right after the cue: a transient that rings out.
const BARS = [9, 6, 8, 4].map((half, i) => ({ x: 15 + 4 * i, width: 2, above: half, below: half }));

export function markLayers(size, left = 0, top = 0) {
  const scale = size / GRID;
  const at = (units) => Math.round(units * scale);
  // Rounding a little down keeps at least a pixel of tile between the bars.
  const span = (units) => Math.max(1, Math.floor(units * scale + 0.25));
  // Below 64 px round ends would only blur the pixel rows at the bar ends.
  const roundEnds = scale >= 2;
  const centre = top + at(CENTRE);
  const box = ({ x, width, above, below }) => {
    const x0 = left + at(x);
    return [x0, centre - span(above), x0 + span(width), centre + span(below)];
  };
  const capsule = (part) => {
    const [x0, y0, x1, y1] = box(part);
    return roundRect(x0, y0, x1, y1, roundEnds ? Math.min(x1 - x0, y1 - y0) / 2 : 0);
  };

  const rimWidth = Math.max(1, Math.round(size / 64));
  const radius = size * (7 / GRID);
  const tile = roundRect(left, top, left + size, top + size, radius);
  const inner = roundRect(left + rimWidth, top + rimWidth, left + size - rimWidth, top + size - rimWidth, radius - rimWidth);

  // Playhead-style head: a band wider than the stem by the overhang on each
  // side, tapering down into the stem.
  const [mx0, my0, mx1] = box(MARKER);
  const o = span(MARKER.overhang);
  const head = polygon([
    [mx0 - o, my0 - o],
    [mx1 + o, my0 - o],
    [mx1 + o, my0],
    [mx1, my0 + o],
    [mx0, my0 + o],
    [mx0 - o, my0],
  ]);
  const lime = solid(COLOURS.accent);

  return [
    { shape: tile, paint: verticalGradient(top, top + size, COLOURS.tileTop, COLOURS.tileBottom) },
    { shape: difference(tile, inner), paint: solid(COLOURS.rim) },
    { shape: capsule(PRE_ROLL), paint: solid(COLOURS.preRoll) },
    { shape: capsule(MARKER), paint: lime },
    { shape: head, paint: lime },
    ...BARS.map((bar) => ({ shape: capsule(bar), paint: lime })),
  ];
}
