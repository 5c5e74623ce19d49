// How well the ratings warn, over the labelled files of an analysis run: among the files whose
// key (tempo) is wrong, the share whose rating stays below the top tier; among those whose key
// (tempo) is right, the share rated in the top tier. The ratings are the page's own, on the
// worker's result merged with the cross-check as the processing queue merges them.
import { tempoStatus, keyStatus } from '../../desktop-dist/confidence-ratings.js';
import { RATING_TIERS, mergeKeyAnalysis } from '../../desktop-dist/tonal-analysis.js';
import { tempoAccuracy } from './scores.mjs';

const TOP = RATING_TIERS.very.status;

function keyCheckResult(row) {
  if (row.keyCheckError) return { status: 'error', error: row.keyCheckError };
  return row.keyCheck ? { status: 'ok', key: row.keyCheck } : { status: 'unknown', key: '' };
}

// The track as the page holds it once ready: tempo and key from the merged result.
function readyTrack(row) {
  const result = mergeKeyAnalysis(row.result, keyCheckResult(row));
  return { status: 'ready', result, bpm: result.bpm, key: result.key };
}

const share = (part, whole) => (whole ? `${((100 * part) / whole).toFixed(1)} % of ${whole}` : 'none');

function line(what, rated) {
  const wrong = rated.filter((entry) => !entry.right);
  const right = rated.filter((entry) => entry.right);
  const warned = wrong.filter((entry) => entry.status !== TOP).length;
  const trusted = right.filter((entry) => entry.status === TOP).length;
  return `  ${what} rating: wrong ones warned (below the top tier) ${share(warned, wrong.length)}; right ones in the top tier ${share(trusted, right.length)}`;
}

// Rows with the worker's `result`: those with a tempo label and those with a key label;
// `label(row)`: its { bpm, key }.
export function printRatingWarnings(withTempo, withKey, label) {
  const rated = (rows) => rows.map((row) => ({ row, track: readyTrack(row) }));
  if (withTempo.length) console.log(line('tempo', rated(withTempo).map(({ row, track }) => ({ right: tempoAccuracy(track.bpm, label(row).bpm).acc1, status: tempoStatus(track) }))));
  if (withKey.length) console.log(line('key', rated(withKey).map(({ row, track }) => ({ right: track.key === label(row).key, status: keyStatus(track) }))));
}
