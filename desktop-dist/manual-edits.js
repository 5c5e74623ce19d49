// The user's own tempo and key for a track: the tempo field, half and double, the key menu.
// A manual value holds until the next successful analysis replaces it; status, message and
// analysis result stay as they are.
//
// `page` carries what the edits need of the page: redraw() for the list and the editor,
// showStatus(id, text) for the status line under a field, updateConfidence(track) for the
// meters (a manual value hides its meter), showTempo(bpm) for the tempo field, toast(text),
// ensureLoopRange(track), which is asked only for a track whose loop is on,
// startMetronome(track), which restarts the clicks of a playback at the new tempo, and
// updateKeyMore(track) for the key details.
import { tempoText } from './audio.js';
import { MAX_EXPORT_BPM, MIN_EXPORT_BPM } from './session.js';

export const MANUAL_STATUS = 'Manuell festgelegt';

export function loopMisfitMessage(bars) {
  return `${bars}-Takt-Loop passt ab Sample 0 bei diesem BPM-Wert nicht in den Track.`;
}

// The tempo to two decimals, halves upward: the value its text shows.
export function roundTempo(bpm) {
  return Number(tempoText(bpm));
}

// Re-places the track's loop at its tempo; a loop that no longer fits is switched off, its
// bounds kept, with a message.
export function keepLoopAtTempo(track, page) {
  if (!track.loopEnabled || page.ensureLoopRange(track)) return;
  track.loopEnabled = false;
  page.toast(loopMisfitMessage(track.loopBars));
}

function tempoSetByHand(track, page) {
  track.bpmManual = true;
  page.showStatus('tempo-status', MANUAL_STATUS);
  page.updateConfidence(track);
  keepLoopAtTempo(track, page);
  page.startMetronome(track);
  page.redraw();
}

// The tempo field's text, as typed: no limits, and an empty field means no tempo.
export function typeTempo(track, text, page) {
  track.bpm = Number(text);
  tempoSetByHand(track, page);
}

// Half (0.5) or double (2) tempo, rounded like every tempo and kept within 20–400 BPM.
// Without a tempo there is nothing to multiply.
export function multiply(track, factor, page) {
  if (!track.bpm) return;
  track.bpm = Math.min(MAX_EXPORT_BPM, Math.max(MIN_EXPORT_BPM, roundTempo(track.bpm * factor)));
  page.showTempo(track.bpm);
  tempoSetByHand(track, page);
}

// The key menu's value: a key name with sharps, or empty for no key.
export function chooseKey(track, key, page) {
  track.key = key;
  track.keyManual = true;
  page.showStatus('key-status', MANUAL_STATUS);
  page.updateConfidence(track);
  page.updateKeyMore(track);
  page.redraw();
}
