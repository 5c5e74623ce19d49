// What the key details offer, without DOM: the next likely keys from the analysis, the keys
// that mix well with the key set, the measured tuning, and the notes on what deserves a
// second look.
import { NOTES, normalizeKey, practicalTuning } from './tonal-analysis.js';

const NEXT_KEYS = 2;
// Steps round the circle of pitch classes: the relative key, then a fifth up and down.
const HARMONIC_STEPS = {
  Minor: [[3, 'Major'], [7, 'Minor'], [5, 'Minor']],
  Major: [[9, 'Minor'], [7, 'Major'], [5, 'Major']],
};

function keyText(value) {
  return normalizeKey(typeof value === 'string' ? value : '');
}

// The relative key and both neighbours on the circle of fifths; none for no valid key.
export function harmonicKeys(key) {
  const match = /^(\S+) (Major|Minor)$/.exec(keyText(key));
  const index = match ? NOTES.indexOf(match[1]) : -1;
  if (index < 0) return [];
  return HARMONIC_STEPS[match[2]].map(([step, mode]) => `${NOTES[(index + step) % 12]} ${mode}`);
}

// The analysis's own key, its best candidate and its alternatives, without the key set and
// without repeats; at most two.
export function nextKeys(track) {
  const seen = new Set([keyText(track.key)]);
  const result = track.result ?? {};
  const next = [];
  for (const candidate of [result.key, result.essentiaKey, ...(result.alternatives ?? [])]) {
    const name = keyText(candidate);
    if (name && !seen.has(name)) {
      seen.add(name);
      next.push(name);
    }
  }
  return next.slice(0, NEXT_KEYS);
}

// "432 Hz"; standard tuning within 10 cents reads "440 Hz"; no measurement, no text.
export function tuningText(frequency) {
  const tuning = practicalTuning(frequency);
  return tuning ? `${tuning} Hz` : '';
}

// The notes on the analysis, in their order.
export function keyNotes(result) {
  if (!result) return [];
  const notes = [
    [result.keyConflict, 'Analyseverfahren widersprechen sich'],
    [result.keyVariable, 'Abweichende Tonartkandidaten in einzelnen Abschnitten'],
    [result.tuningVariable, 'Stimmungsmessungen streuen'],
    [result.tonalErrors?.length > 0, 'Tonartanalyse unvollständig'],
    [result.tuningErrors?.length > 0, 'Stimmungsmessung unvollständig'],
    [result.keyFinderStatus === 'error' || result.keyFinderStatus === 'unavailable', 'Tonart-Gegenprüfung nicht verfügbar'],
  ];
  return notes.filter(([shown]) => shown).map(([, text]) => text);
}
