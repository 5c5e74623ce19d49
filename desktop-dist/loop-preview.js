// The loop preview interface that the bar-segment overlay calls: the state of the selected
// track, a preview that loops a range, and clearing it. At most one track of the session
// has a loop after any preview; the preview mark tells which track it was set for.
//
// `page` carries what the previews need: tracks, current(), playing() (the id of the track
// that plays, or null), play() (awaitable) and stop(), range(track) for the visible window,
// and showLoop(track) to refresh the transport and the waveform.
import { previewBounds } from './loop-placement.js';
import { tempoUsable } from './session.js';

export function createLoopPreview(page) {
  let previewActive = false;
  let previewTrackId = null;
  // Each preview takes the next number; one overtaken by a later preview while it waited
  // for playback leaves the word to that one.
  let latest = 0;

  function getState() {
    const track = page.current();
    if (!track?.buffer) return null;
    const [viewStart, viewEnd] = page.range(track);
    return {
      trackId: track.id,
      total: track.buffer.length,
      rate: track.buffer.sampleRate,
      start: track.start,
      bpm: track.bpm,
      playing: page.playing() === track.id,
      previewActive: previewActive && previewTrackId === track.id,
      loopStart: track.loopStart,
      loopEnd: track.loopEnd,
      viewStart,
      viewEnd,
    };
  }

  function clearLoops() {
    for (const track of page.tracks) {
      track.loopEnabled = false;
      track.loopStart = 0;
      track.loopEnd = 0;
    }
    previewActive = false;
    previewTrackId = null;
  }

  function showSelected() {
    const track = page.current();
    if (track) page.showLoop(track);
  }

  // Loops [startSample, endSample) of the selected track, clamped to Sample 0 and its end.
  // True once it plays; false for a refused range, and when playback could not start, which
  // leaves no loop behind (play has shown why).
  async function preview(startSample, endSample) {
    const track = page.current();
    if (!track?.buffer || !tempoUsable(track.bpm)) return false;
    const bounds = previewBounds(track, startSample, endSample);
    if (!bounds) return false;
    if (page.playing() !== null) page.stop();
    for (const other of page.tracks) other.loopEnabled = false;
    track.loopEnabled = true;
    track.loopStart = bounds.start;
    track.loopEnd = bounds.end;
    previewActive = true;
    previewTrackId = track.id;
    page.showLoop(track);
    latest += 1;
    const request = latest;
    await page.play();
    if (page.playing() === track.id) return true;
    if (request === latest) clearLoopOnly();
    return false;
  }

  function clearLoopOnly() {
    clearLoops();
    showSelected();
  }

  function stopPreview() {
    const sounding = previewActive && previewTrackId !== null && page.playing() === previewTrackId;
    clearLoops();
    if (sounding && page.playing() !== null) page.stop();
    else showSelected();
  }

  return { getState, preview, clearLoopOnly, stopPreview };
}
