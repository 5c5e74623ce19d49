// Where the bar segments lie on the overlay over the waveform, how each is painted, and which
// one lies under the pointer; without DOM. Coordinates are CSS pixels of the overlay.
import { loopPreviewSegments } from './audio.js';
import { labelFor } from './length-readout.js';
import { tempoUsable } from './session.js';

const LABEL_MIN_WIDTH = 31;
const LABEL_BOX_MIN = 28;
const LABEL_PADDING = 12;
const LABEL_INSET = 2;
const LABEL_HEIGHT = 18;
const LABEL_BASELINE = 13;

const FILLS = {
  active: 'rgba(197,244,103,.20)',
  hovered: 'rgba(197,244,103,.12)',
  even: 'rgba(197,244,103,.055)',
  odd: 'rgba(197,244,103,.025)',
};
const EDGE = { colour: 'rgba(197,244,103,.28)', width: 1 };
const ACTIVE_EDGE = { colour: 'rgba(197,244,103,.95)', width: 1.5 };
const LABEL_BOX = { active: 'rgba(197,244,103,.96)', other: 'rgba(18,21,19,.82)' };
const LABEL_TEXT = { active: '#15210b', other: '#c5f467' };

// The segments of the selected track's state: none without a state, with the editor
// hidden, or at a tempo outside 20–400 BPM.
export function segmentsOf(state, editorShown) {
  if (!state || !editorShown || !tempoUsable(state.bpm)) return [];
  return loopPreviewSegments(state.total, state.start, state.rate, state.bpm);
}

// The state's window; anything that is not a finite number gives the whole track.
export function viewOf(state) {
  const finite = Number.isFinite(state.viewStart) && Number.isFinite(state.viewEnd);
  const start = finite ? state.viewStart : 0;
  const end = finite ? state.viewEnd : state.total;
  return { start, end, length: Math.max(1, end - start) };
}

export function isActive(segment, state) {
  return Boolean(state.previewActive) && state.loopStart === segment.startSample && state.loopEnd === segment.endSample;
}

// Everything one segment paints, or null when it is not in view. measure(text) gives the
// label's width in pixels.
export function segmentPaint(segment, state, hoverIndex, width, height, measure) {
  const view = viewOf(state);
  const x = (sample) => ((sample - view.start) / view.length) * width;
  const rawLeft = x(segment.startSample);
  const rawRight = x(segment.endSample);
  const left = Math.min(width, Math.max(0, rawLeft));
  const right = Math.min(width, Math.max(0, rawRight));
  if (right <= left) return null;
  const active = isActive(segment, state);
  let fill = segment.index % 2 === 0 ? FILLS.even : FILLS.odd;
  if (active) fill = FILLS.active;
  else if (segment.index === hoverIndex) fill = FILLS.hovered;
  const edges = [left + 0.5];
  if (rawRight <= width) edges.push(right - 0.5);
  return { left, right, fill, edge: active ? ACTIVE_EDGE : EDGE, edges, label: labelPaint(segment, active, left, right, height, measure) };
}

function labelPaint(segment, active, left, right, height, measure) {
  if (right - left < LABEL_MIN_WIDTH) return null;
  const text = labelFor(segment);
  const boxWidth = Math.max(LABEL_BOX_MIN, measure(text) + LABEL_PADDING);
  const x = Math.max(left + LABEL_INSET, Math.min(right - boxWidth - LABEL_INSET, left + (right - left - boxWidth) / 2));
  const y = Math.max(4, height - 22);
  return {
    text,
    box: { x, y, width: boxWidth, height: LABEL_HEIGHT, fill: active ? LABEL_BOX.active : LABEL_BOX.other },
    colour: active ? LABEL_TEXT.active : LABEL_TEXT.other,
    textX: x + boxWidth / 2,
    baseline: y + LABEL_BASELINE,
  };
}

// The segment under an x (CSS pixels from the overlay's left edge), or null.
export function segmentAt(segments, state, x, width) {
  const view = viewOf(state);
  const at = view.start + (Math.min(width, Math.max(0, x)) / Math.max(1, width)) * (view.end - view.start);
  return segments.find((segment) => segment.startSample <= at && at < segment.endSample) ?? null;
}
