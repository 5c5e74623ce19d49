// Writes the ratings of a track into the editor's tempo and key cards and the note line.
import { confidenceScore, meterState, ratingTexts } from './confidence-ratings.js';
import { $ } from './dom.js';

const METERS = { tempo: 'tempo-confidence', key: 'key-confidence' };

function showMeter(meter, state, score) {
  meter.hidden = false;
  meter.dataset.level = state.level;
  // Written as an attribute, so that every score reaches the key meter's display as a change,
  // also one that equals the width shown before.
  meter.firstElementChild.setAttribute('style', `width: ${state.width}`);
  meter.setAttribute('aria-valuenow', String(score));
  meter.title = state.title;
  if (state.label) meter.setAttribute('aria-label', state.label);
  if (state.valueText) meter.setAttribute('aria-valuetext', state.valueText);
}

// Fills or hides both meters; a hidden meter keeps what it showed last.
export function updateConfidence(track) {
  for (const [kind, id] of Object.entries(METERS)) {
    const score = confidenceScore(track, kind);
    if (score === null) $(id).hidden = true;
    else showMeter($(id), meterState(kind, score), score);
  }
}

export function showRatings(track) {
  const texts = ratingTexts(track);
  $('tempo-status').textContent = texts.tempoStatus;
  if (texts.tempoTitle) $('tempo-status').title = texts.tempoTitle;
  else $('tempo-status').removeAttribute('title');
  $('key-status').textContent = texts.keyStatus;
  updateConfidence(track);
  if (texts.busy) {
    for (const id of Object.values(METERS)) $(id).hidden = true;
  }
  $('analysis-note').textContent = texts.note;
}
