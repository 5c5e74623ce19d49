// The texts of the length readout and the segment labels, without DOM.
import { trimText } from './editor-view.js';

// Two decimals below 10, one from 10 on, trailing zeros dropped: 4.5, 8, 12.3.
export function fixed(value) {
  return String(Number(value.toFixed(value < 10 ? 2 : 1)));
}

// The deviation's size in ms: one decimal, kept, below 10 ms; whole from 10 ms on.
export function deviation(ms) {
  const size = Math.abs(ms);
  return size < 10 ? size.toFixed(1) : String(Math.round(size));
}

// "1–4" for a segment of several bars, "5" for a one-bar segment.
export function labelFor(segment) {
  return segment.bars === 1 ? String(segment.firstBar) : `${segment.firstBar}–${segment.lastBar}`;
}

// The readout for a musical length (`musicalLength`), never null here.
export function lengthText(length) {
  if (length.perfect) return `${length.nearestBars} Bars · ${Math.round(length.beats)} Beats · ✓ Perfect Loop`;
  const measure = `${fixed(length.bars)} Bars · ${fixed(length.beats)} Beats`;
  if (length.nearestBars === null) return measure;
  const direction = length.deviationMs < 0 ? 'zu kurz' : 'zu lang';
  return `${measure} · ${deviation(length.deviationMs)} ms ${direction} für ${length.nearestBars} Bars`;
}

// The automatic Sample 0 line, with the time it removes.
export function trimReadout(start, rate) {
  return `Sample 0 automatisch · ${trimText(start, rate)}`;
}
