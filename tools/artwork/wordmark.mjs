// "BRELVANE" in geometric capitals built from bars, bowls and diagonal strokes.
// Glyphs are drawn in cap-height units: y runs from 0 (cap line) to 1 (baseline).
import { rect, stroke, rightHalfRing, intersection, translate } from './shapes.mjs';

const WEIGHT = 0.18;
const TRACKING = 0.3;
const MID = 0.5;

const stem = (x = 0) => rect(x, 0, x + WEIGHT, 1);
const bar = (x1, y, x0 = 0) => rect(x0, y, x1, y + WEIGHT);

// Horizontal half-width of a stroke that runs dx across per unit of height.
const halfWidthAcross = (dx, weight = WEIGHT) => (weight / 2) * Math.hypot(dx, 1);

// A diagonal stroke through p0 and p1, lengthened past both and cut flat by the box.
function diagonal([x0, y0], [x1, y1], box, weight = WEIGHT) {
  const [dx, dy] = [(x1 - x0) * 0.25, (y1 - y0) * 0.25];
  return intersection(stroke([x0 - dx, y0 - dy], [x1 + dx, y1 + dy], weight), box);
}

// The centre x at which a stroke towards (towardsX, across one unit of height)
// must meet an edge so that its outer side lands exactly on edgeX.
function insetFor(edgeX, towardsX) {
  let x = edgeX;
  for (let i = 0; i < 6; i += 1) x = edgeX + Math.sign(towardsX - edgeX) * halfWidthAcross(towardsX - x);
  return x;
}

// A bowl spanning y0..y1 whose outer edge reaches x = right; returns its shapes and its centre x.
function bowl(y0, y1, right) {
  const radius = (y1 - y0) / 2;
  const cx = right - radius;
  return {
    cx,
    shapes: [rightHalfRing(cx, y0 + radius, radius, radius - WEIGHT), bar(cx, y0), bar(cx, y1 - WEIGHT)],
  };
}

// Two legs from the outer corners of one edge (y = foot) to the middle of the other.
function legs(width, foot) {
  const box = rect(0, 0, width, 1);
  const apex = [width / 2, 1 - foot];
  const inset = insetFor(0, width / 2);
  return [diagonal([inset, foot], apex, box), diagonal([width - inset, foot], apex, box)];
}

const GLYPHS = {
  B: {
    width: 0.6,
    shapes: () => [stem(), ...bowl(0, MID + WEIGHT / 2, 0.56).shapes, ...bowl(MID - WEIGHT / 2, 1, 0.6).shapes],
  },
  R: {
    width: 0.6,
    shapes() {
      const upper = bowl(0, MID + WEIGHT / 2, 0.58);
      const box = rect(0, MID, 0.6, 1);
      return [stem(), ...upper.shapes, diagonal([upper.cx - 0.04, MID], [insetFor(0.6, 0), 1], box)];
    },
  },
  E: {
    width: 0.5,
    shapes: () => [stem(), bar(0.5, 0), bar(0.44, MID - WEIGHT / 2), bar(0.5, 1 - WEIGHT)],
  },
  L: {
    width: 0.48,
    shapes: () => [stem(), bar(0.48, 1 - WEIGHT)],
  },
  V: {
    width: 0.68,
    shapes: () => legs(0.68, 0),
  },
  A: {
    width: 0.68,
    shapes() {
      // The crossbar runs between the legs' centre lines at its middle height.
      const y = 0.62;
      const inset = insetFor(0, 0.34);
      const x0 = inset + (0.34 - inset) * (1 - (y + WEIGHT / 2));
      return [...legs(0.68, 1), bar(0.68 - x0, y, x0)];
    },
  },
  N: {
    width: 0.62,
    // The diagonal is a touch heavier: at the same weight it looks lighter than the stems.
    shapes: () => [
      stem(),
      stem(0.62 - WEIGHT),
      diagonal([WEIGHT / 2, 0], [0.62 - WEIGHT / 2, 1], rect(0, 0, 0.62, 1), WEIGHT * 1.1),
    ],
  },
};

// The word's shapes at the given cap height with its top-left at (left, top), and its width.
export function wordShapes(word, capHeight, left = 0, top = 0) {
  const shapes = [];
  let x = 0;
  for (const letter of word) {
    const glyph = GLYPHS[letter];
    if (!glyph) throw new Error(`No glyph for "${letter}"`);
    for (const shape of glyph.shapes()) shapes.push(translate(shape, left + x * capHeight, top, capHeight));
    x += glyph.width + TRACKING;
  }
  return { shapes, width: (x - TRACKING) * capHeight };
}
