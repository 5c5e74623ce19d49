// Loops on the Sample 0 grid, without DOM: whether a track's loop can play, the grid's
// anchor, and the placement of a 16-beat loop on the grid beat nearest a target.
import { BEATS_PER_BAR } from './audio.js';
import { tempoUsable } from './session.js';

// A loop plays only when it is on and spans at least two whole samples of decoded audio.
export function loopValid(track) {
  return (
    Boolean(track?.buffer) &&
    Boolean(track.loopEnabled) &&
    Number.isInteger(track.loopStart) &&
    Number.isInteger(track.loopEnd) &&
    track.loopEnd > track.loopStart + 1
  );
}

export function loopBars(track) {
  return track.loopBars === 8 ? 8 : 4;
}

export function loopBeats(track) {
  return BEATS_PER_BAR * loopBars(track);
}

// Sample 0 in seconds: the one phase of the editor's every grid.
export function beatAnchor(track) {
  return track.start / track.buffer.sampleRate;
}

// Places a loop of the track's length on the grid beat nearest the target (Sample 0 by
// default), as far on as a whole loop still fits; false when none fits.
export function placeLoop(track, target = track.start) {
  if (!track.buffer || !tempoUsable(track.bpm)) return false;
  const total = track.buffer.length;
  const period = (track.buffer.sampleRate * 60) / track.bpm;
  const length = Math.round(period * loopBeats(track));
  const maxStart = total - length;
  if (length >= total || track.start > maxStart) return false;
  const maxBeat = Math.floor((maxStart - track.start) / period);
  const beat = Math.min(maxBeat, Math.max(0, Math.round((target - track.start) / period)));
  track.loopStart = Math.min(maxStart, Math.max(track.start, Math.round(track.start + beat * period)));
  track.loopEnd = Math.min(total, track.loopStart + length);
  return true;
}

// Re-places the track's loop on the grid beat nearest its current start (Sample 0 when it
// has no bounds); false when no whole loop fits.
export function ensureLoopRange(track) {
  if (!track.buffer) return false;
  return placeLoop(track, track.loopEnd > track.loopStart + 1 ? track.loopStart : track.start);
}

// The bounds a preview asks for, clamped to [Sample 0, end of track]; null for fewer than
// two samples.
export function previewBounds(track, startSample, endSample) {
  const start = Math.max(track.start, Math.round(Number(startSample)));
  const end = Math.min(track.buffer.length, Math.round(Number(endSample)));
  return end > start + 1 ? { start, end } : null;
}
