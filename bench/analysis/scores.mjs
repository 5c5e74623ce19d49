// Accuracy of tempo and key estimates against labels.
import { NOTES } from '../../desktop-dist/tonal-analysis.js';

const within4Percent = (estimate, reference) => Math.abs(estimate - reference) <= 0.04 * reference;

// Acc1: within 4 % of the labelled tempo. Acc2: also within 4 % of its double, triple, half or third.
export function tempoAccuracy(estimate, reference) {
  const acc1 = within4Percent(estimate, reference);
  const acc2 = acc1 || [2, 3, 1 / 2, 1 / 3].some((factor) => within4Percent(estimate, reference * factor));
  return { acc1, acc2 };
}

function parseKey(name) {
  const [tonic, mode] = name.split(' ');
  return { tonic: NOTES.indexOf(tonic), mode };
}

// The MIREX weighted key score as mir_eval computes it: only an estimate a fifth above the
// reference earns the fifth's credit, one a fifth below earns nothing.
export const KEY_SCORE_CONVENTION = 'MIREX (as mir_eval): exact 1, a fifth above the label 0.5 (a fifth below 0), relative 0.3, parallel 0.2, else 0';

// MIREX weighted key score of an estimate against a labelled key (never an empty label).
export function keyScore(estimate, reference) {
  if (!estimate) return 0;
  if (estimate === reference) return 1;
  const est = parseKey(estimate);
  const ref = parseKey(reference);
  const interval = (est.tonic - ref.tonic + 12) % 12;
  if (est.mode === ref.mode) return interval === 7 ? 0.5 : 0;
  if (interval === 0) return 0.2;
  return interval === (ref.mode === 'Major' ? 9 : 3) ? 0.3 : 0;
}

// labels.csv: a header line with at least the columns file, bpm and key.
export function parseLabels(text) {
  const [header, ...rows] = text.trim().split(/\r?\n/).map((line) => line.split(','));
  const column = (name) => {
    const index = header.indexOf(name);
    if (index < 0) throw new Error(`labels.csv has no column "${name}"`);
    return index;
  };
  const [file, bpm, key] = ['file', 'bpm', 'key'].map(column);
  return new Map(rows.map((row) => [row[file], { bpm: Number(row[bpm]), key: row[key] }]));
}
