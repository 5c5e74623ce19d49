// The key details popover of the key card: the next likely keys, the harmonically related
// keys and the notes on the analysis, behind the info button after the key name.
import { $ } from './dom.js';
import { harmonicKeys, keyNotes, nextKeys, tuningText } from './key-details.js';
import { displayKey } from './key-spelling.js';

// The info button stands this far after the end of the displayed key name.
const INFO_GAP = 10;

let keyMoreOpen = false;

export function setKeyMoreOpen(open) {
  keyMoreOpen = open;
  $('key-more').hidden = !open;
  $('key-info').setAttribute('aria-expanded', String(open));
}

function chips(id, keys) {
  $(id).replaceChildren(
    ...keys.map((key) => {
      const chip = document.createElement('span');
      chip.className = 'key-chip';
      chip.textContent = displayKey(key);
      return chip;
    }),
  );
  $(`${id}-group`).hidden = keys.length === 0;
}

// The note line inside the panel, made at the first update.
function notesLine() {
  let line = $('key-analysis-details');
  if (!line) {
    line = document.createElement('small');
    line.id = 'key-analysis-details';
    $('key-more').append(line);
  }
  return line;
}

// Fills the tuning text and the panel for the track; a busy track offers nothing, and a
// panel with nothing to show closes.
export function updateKeyMore(track, busy) {
  const tuning = busy ? '' : tuningText(track.result?.tuningFrequency);
  $('key-tuning').textContent = tuning;
  $('key-tuning').hidden = !tuning;
  const next = busy ? [] : nextKeys(track);
  const harmonic = busy ? [] : harmonicKeys(track.key);
  chips('key-next', next);
  chips('key-harmonic', harmonic);
  const notes = busy ? [] : keyNotes(track.result);
  const line = notesLine();
  line.textContent = notes.join(' · ');
  line.hidden = notes.length === 0;
  const content = next.length + harmonic.length + notes.length > 0;
  $('key-info').hidden = !content;
  setKeyMoreOpen(keyMoreOpen && content);
}

// The key menu's visible label is built by a later module: wait for it a frame at a time,
// then keep the button after its end whenever its size changes.
export function placeKeyInfo() {
  const label = document.querySelector('.brv-select-key .brv-select-value');
  if (!label) {
    requestAnimationFrame(placeKeyInfo);
    return;
  }
  const button = $('key-info');
  new ResizeObserver(() => {
    const box = label.getBoundingClientRect();
    if (!box.width) return;
    button.style.left = `${box.right - button.parentElement.getBoundingClientRect().left + INFO_GAP}px`;
  }).observe(label);
}

// The button toggles the panel; a press outside it and the button, or Escape, closes it.
export function watchKeyMore() {
  $('key-info').addEventListener('click', () => setKeyMoreOpen(!keyMoreOpen));
  document.addEventListener('pointerdown', (event) => {
    if (keyMoreOpen && !$('key-more').contains(event.target) && !$('key-info').contains(event.target)) setKeyMoreOpen(false);
  });
  document.addEventListener('keydown', (event) => {
    if (keyMoreOpen && event.key === 'Escape') setKeyMoreOpen(false);
  });
}
