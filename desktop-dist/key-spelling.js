// Sharp or flat spelling of key names on screen. Keys are stored, compared and exported
// with sharps; the spelling changes only what is shown.
import { $ } from './dom.js';
import { normalizeKey } from './tonal-analysis.js';

export const KEY_SPELLING_STORAGE_KEY = 'brv-key-spelling';

const FLAT_NAMES = { 'C#': 'Db', 'D#': 'Eb', 'F#': 'Gb', 'G#': 'Ab', 'A#': 'Bb' };

// With flats, a leading black-key sharp followed by a blank becomes its flat name.
export function spellKey(key, spelling = keySpelling) {
  return spelling === 'flat' ? key.replace(/^(C#|D#|F#|G#|A#)(?= )/, (sharp) => FLAT_NAMES[sharp]) : key;
}

export function displayKey(key, spelling = keySpelling) {
  return key ? spellKey(normalizeKey(key), spelling) : '';
}

// Only exactly "flat" chooses flats. Storage that the web view refuses (reading it throws)
// counts as no stored choice, without a message.
export function readKeySpelling(storage = () => globalThis.localStorage) {
  try {
    return storage().getItem(KEY_SPELLING_STORAGE_KEY) === 'flat' ? 'flat' : 'sharp';
  } catch {
    return 'sharp';
  }
}

export let keySpelling = readKeySpelling();
let redraw = null;

export function updateKeySpellingUI() {
  for (const option of $('key').options) {
    if (option.value) option.textContent = displayKey(option.value);
  }
  $('key-sharp').setAttribute('aria-pressed', String(keySpelling === 'sharp'));
  $('key-flat').setAttribute('aria-pressed', String(keySpelling === 'flat'));
}

export function setKeySpelling(spelling) {
  keySpelling = spelling;
  try {
    localStorage.setItem(KEY_SPELLING_STORAGE_KEY, spelling);
  } catch {
    // Storage refused: the choice still holds until the page is reloaded.
  }
  updateKeySpellingUI();
  redraw();
}

// Runs once the key menu's options exist; redrawAll redraws everything that shows a key.
export function startKeySpelling(redrawAll) {
  redraw = redrawAll;
  $('key-sharp').addEventListener('click', () => setKeySpelling('sharp'));
  $('key-flat').addEventListener('click', () => setKeySpelling('flat'));
  updateKeySpellingUI();
}
