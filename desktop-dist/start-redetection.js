// Sample 0 by detection only: setting it for the selected track, and detecting it again at
// the threshold the user chose. Tempo, key and the analysis result stay as they are.
//
// `page` carries what this needs of the page: current() for the selected track, stop() for
// playback, updateEdit() and render() for the editor, toast(text), and
// ensureLoopRange(track), which is asked only for a track whose loop is on.
import { detectStart } from './audio.js';
import { channelsOf } from './track-decoding.js';

export const REDETECTED_MESSAGE = 'Startpunkt neu erkannt und als Sample 0 gesetzt.';
export const NO_START_MESSAGE = 'Kein stabiler Anfang erkannt. Passe die Stille-Schwelle an und analysiere Sample 0 erneut.';

export function loopLostMessage(bars) {
  return `Ab dem neuen Sample 0 passt kein vollständiger ${bars}-Takt-Loop mehr in den Track.`;
}

// A sample index of a track of `length` samples: rounded, halves upward, and within it;
// anything that is not a number is its first sample.
export function startIndex(value, length) {
  const sample = Number(value);
  if (!Number.isFinite(sample)) return 0;
  return Math.min(length - 1, Math.max(0, Math.floor(sample + 0.5)));
}

export function createStartEditing(page) {
  function setStart(value) {
    const track = page.current();
    if (!track?.buffer) return;
    page.stop();
    track.start = startIndex(value, track.buffer.length);
    if (track.loopEnabled && !page.ensureLoopRange(track)) {
      track.loopEnabled = false;
      page.toast(loopLostMessage(track.loopBars));
    }
    page.updateEdit();
  }

  // Also while the track is busy: the analysis does not read Sample 0.
  function redetect(threshold) {
    const track = page.current();
    if (!track?.buffer) return;
    track.threshold = Number(threshold);
    const detection = detectStart(channelsOf(track.buffer), track.buffer.sampleRate, track.threshold);
    track.silent = detection.silent;
    setStart(detection.sample);
    page.render();
    page.toast(detection.silent ? NO_START_MESSAGE : REDETECTED_MESSAGE);
  }

  return { setStart, redetect };
}
