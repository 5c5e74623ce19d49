// How far the selected track's tempo and key can be trusted, as the editor shows it: the status
// text under each field, the score of each meter and the note line under both. Pure: the
// page writes what these functions answer.
import { MANUAL_STATUS } from './manual-edits.js';
import { isBusy } from './session.js';
import { NO_KEY_STATUS, RATING_TIERS, clamp01, keyEvidenceStatus, tierScore } from './tonal-analysis.js';

export const ANALYZING_STATUS = 'Analyse läuft';
export const SET_MANUALLY_STATUS = 'Manuell festlegen';
export const TEMPO_CONFIRMED = 'BPM bestätigt';
export const SILENT_WARNING = 'Kein stabiler Anfang oberhalb der Stille-Schwelle erkannt. Stille-Schwelle anpassen und Sample 0 neu analysieren.';
export const NO_TEMPO_WARNING = 'BPM prüfen';
export const TEMPO_VARIES_WARNING = 'Tempo variiert über den Track — ein festes DAW-Grid könnte nicht überall passen.';
export const KEY_METER_LABEL = 'Stärke und Übereinstimmung der Tonartanalyse';

// A spread of more than 2 BPM between the sections puts the tempo up for checking.
const MAX_SPREAD_BPM = 2;
// The beat tracker's confidence that makes a tempo "Sicher erkannt", and "Gute Übereinstimmung".
const SECURE_TEMPO_CONFIDENCE = 1.5;
const GOOD_TEMPO_CONFIDENCE = 1;
// A second method this many BPM away is worth a detail in the status title.
const SECOND_METHOD_DETAIL_BPM = 1;
// Tempo meter levels: the lower bounds of "high" and "mid".
const HIGH_LEVEL = 65;
const MID_LEVEL = 45;

const { very, secure, good, check } = RATING_TIERS;

// Without a result the track is still on its way, unless it failed before one came.
function statusWithoutResult(track) {
  return track.status === 'error' ? SET_MANUALLY_STATUS : ANALYZING_STATUS;
}

export function tempoStatus(track) {
  if (track.bpmManual) return MANUAL_STATUS;
  const { result } = track;
  if (!result) return statusWithoutResult(track);
  if (!result.bpm) return SET_MANUALLY_STATUS;
  if (result.spread > MAX_SPREAD_BPM) return check.status;
  if (result.tempoConsensus) return very.status;
  if (result.tempoConfidence >= SECURE_TEMPO_CONFIDENCE) return secure.status;
  if (result.tempoConfidence >= GOOD_TEMPO_CONFIDENCE) return good.status;
  return check.status;
}

export function keyStatus(track) {
  if (track.keyManual) return MANUAL_STATUS;
  if (!track.result) return statusWithoutResult(track);
  return keyEvidenceStatus(track.result);
}

function tempoScore(result) {
  if (!result.bpm) return null;
  const c = Number(result.tempoConfidence);
  if (result.spread > MAX_SPREAD_BPM) return tierScore(check.lo, check.hi, c / 3.5);
  if (result.tempoConsensus) return tierScore(very.lo, very.hi, c / 3.5);
  if (c >= SECURE_TEMPO_CONFIDENCE) return tierScore(secure.lo, secure.hi, (c - SECURE_TEMPO_CONFIDENCE) / 2);
  if (c >= GOOD_TEMPO_CONFIDENCE) return tierScore(good.lo, good.hi, (c - GOOD_TEMPO_CONFIDENCE) / 0.5);
  return tierScore(check.lo, check.hi, c);
}

// The meter's score, 0–100, or null when the meter is hidden. The key meter shows strength
// times agreement; its display moves that into the range of the key's tier.
export function confidenceScore(track, kind) {
  const { result } = track;
  if (!result) return null;
  if (kind === 'tempo') return track.bpmManual ? null : tempoScore(result);
  if (track.keyManual || !result.key) return null;
  return Math.round(100 * clamp01(result.keyStrength) * clamp01(result.keyAgreement));
}

// What a shown meter carries, for a score that is not null.
export function meterState(kind, score) {
  if (kind === 'key') {
    return { level: 'evidence', width: `${score}%`, title: KEY_METER_LABEL, label: KEY_METER_LABEL, valueText: `${score} / 100` };
  }
  const level = score >= HIGH_LEVEL ? 'high' : score >= MID_LEVEL ? 'mid' : 'low';
  return { level, width: `${score}%`, title: `Sicherheit ${score} %` };
}

// A differing second tempo method is a detail for the title, not a warning; '' for no title.
export function tempoStatusTitle(result) {
  const second = result?.percivalBpm;
  if (!result || result.tempoConsensus || !second || !(Math.abs(second - result.bpm) > SECOND_METHOD_DETAIL_BPM)) return '';
  return `Zweites Verfahren: ${second} BPM`;
}

// The warnings look at the analysis, not at the values set by hand since.
function readyNote(track) {
  const { result } = track;
  const checks = result?.tempoConsensus ? [TEMPO_CONFIRMED] : [];
  const warnings = [
    track.silent && SILENT_WARNING,
    result && !result.key && NO_KEY_STATUS,
    result && !result.bpm && NO_TEMPO_WARNING,
    result?.spread > MAX_SPREAD_BPM && TEMPO_VARIES_WARNING,
  ].filter(Boolean);
  return [checks.join(' · '), warnings.join(' ')].filter(Boolean).join(' · ');
}

export function analysisNote(track) {
  if (isBusy(track)) return `${track.message} …`;
  if (track.status === 'error') return track.message;
  return readyNote(track);
}

// The two cards and the note line of a decoded track; while it is busy both statuses read
// "Analyse läuft" and both meters stay hidden.
export function ratingTexts(track) {
  const busy = isBusy(track);
  return {
    busy,
    tempoStatus: busy ? ANALYZING_STATUS : tempoStatus(track),
    tempoTitle: tempoStatusTitle(track.result),
    keyStatus: busy ? ANALYZING_STATUS : keyStatus(track),
    note: analysisNote(track),
  };
}
