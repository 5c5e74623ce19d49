// The texts of the length readout and the segment labels, without DOM.
import { trimMs } from './editor-view.js';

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

// The readout for a musical length (`musicalLength`), never null here. Each text is written
// whole, as the translation's rules take it.
export function lengthText(length) {
  if (length.perfect) return `${length.nearestBars} Bars · ${Math.round(length.beats)} Beats · ✓ Perfect Loop`;
  const bars = fixed(length.bars);
  const beats = fixed(length.beats);
  if (length.nearestBars === null) return `${bars} Bars · ${beats} Beats`;
  const ms = deviation(length.deviationMs);
  if (length.deviationMs < 0) return `${bars} Bars · ${beats} Beats · ${ms} ms zu kurz für ${length.nearestBars} Bars`;
  return `${bars} Bars · ${beats} Beats · ${ms} ms zu lang für ${length.nearestBars} Bars`;
}

// The automatic Sample 0 line, with the time it removes.
export function trimReadout(start, rate) {
  return `Sample 0 automatisch · ${trimMs(start, rate)} ms entfernt`;
}
