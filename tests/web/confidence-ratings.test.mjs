// The ratings of tempo and key: key evidence tiers and scores, section support, the tuning
// shown, the status texts, the meters' scores and levels, and the note line.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import {
  ANALYZING_STATUS,
  NO_TEMPO_WARNING,
  SET_MANUALLY_STATUS,
  SILENT_WARNING,
  TEMPO_CONFIRMED,
  TEMPO_VARIES_WARNING,
  analysisNote,
  confidenceScore,
  keyStatus,
  meterState,
  ratingTexts,
  tempoStatus,
  tempoStatusTitle,
} from '../../desktop-dist/confidence-ratings.js';
import { MANUAL_STATUS } from '../../desktop-dist/manual-edits.js';
import {
  NO_KEY_STATUS,
  clamp01,
  keyEvidence,
  keyEvidenceScore,
  keyEvidenceStatus,
  practicalTuning,
  sectionSupport,
} from '../../desktop-dist/tonal-analysis.js';

// Segments whose active seconds put `share` of the audible time on the key.
function segmentsWithShare(key, share) {
  return [
    { key, activeSeconds: 100 * share },
    { key: 'C Major', activeSeconds: 100 * (1 - share) },
  ];
}

function keyResult({ A, S, M, P, consensus = false, conflict = false, key = 'A Minor' }) {
  return { key, keyAgreement: A, keyStrength: S, keyMargin: M, keyConsensus: consensus, keyConflict: conflict, tonalSegments: segmentsWithShare(key, P) };
}

test('clamp01 limits to 0–1 and counts anything but a finite number as 0', () => {
  const cases = [[0.4, 0.4], [-2, 0], [7, 1], [NaN, 0], [Infinity, 0], [-Infinity, 0], ['0.5', 0], [undefined, 0], [null, 0]];
  for (const [value, expected] of cases) assert.equal(clamp01(value), expected, String(value));
});

test('key evidence: tier, quality and score at the worked numbers', () => {
  const cases = [
    { what: 'everything at 1 with consensus', input: { A: 1, S: 1, M: 1, P: 1, consensus: true }, status: 'Sehr sicher ✓', score: 100 },
    { what: 'consensus lifts a small margin to the top tier', input: { A: 0.65, S: 0.62, M: 0.05, P: 0.85, consensus: true }, status: 'Sehr sicher ✓', score: 96 },
    { what: 'the same without consensus: secure needs M ≥ 0.08', input: { A: 0.65, S: 0.62, M: 0.05, P: 0.85 }, status: 'Gute Übereinstimmung', score: 57 },
    { what: 'a conflict always asks for a check', input: { A: 0.9, S: 0.9, M: 0.5, P: 1, conflict: true }, status: 'Bitte kurz prüfen', score: 34 },
    { what: 'stable over the song without cross-check', input: { A: 0.7, S: 0.6, M: 0.1, P: 0.9 }, status: 'Sehr sicher ✓', score: 95 },
    { what: 'secure by margin', input: { A: 0.55, S: 0.55, M: 0.08, P: 0.7 }, status: 'Sicher erkannt', score: 76 },
    { what: 'below every tier', input: { A: 0.49, S: 0.9, M: 0.5, P: 1 }, status: 'Bitte kurz prüfen', score: 40 },
  ];
  for (const { what, input, status, score } of cases) {
    const result = keyResult(input);
    assert.deepEqual(
      [keyEvidenceStatus(result), keyEvidenceScore(result)],
      [status, score],
      what,
    );
  }
  const evidence = keyEvidence(keyResult({ A: 0.65, S: 0.62, M: 0.05, P: 0.85, consensus: true }));
  assert.deepEqual(evidence, { status: 'Sehr sicher ✓', score: 96, sectionAgreement: 0.85, sectionMatches: 1, sectionCount: 2 });
});

test('a result without key is ambiguous and has no score', () => {
  for (const result of [{ key: '' }, {}, { keyAgreement: 1, keyStrength: 1 }]) {
    assert.deepEqual(keyEvidence(result), { status: NO_KEY_STATUS, score: null, sectionAgreement: 0 });
  }
});

test('section support weighs usable segments by active seconds; without any it is the agreement', () => {
  const key = 'F# Minor';
  const segments = [
    { key: 'Gb Minor', activeSeconds: 30 },
    { key, activeSeconds: 10 },
    { key: 'A Major', activeSeconds: 20 },
    { key: '', reason: 'silent', activeSeconds: 50 },
    { key, activeSeconds: 0 },
    { key, activeSeconds: NaN },
    { key: 'not a key', activeSeconds: 40 },
  ];
  assert.deepEqual(sectionSupport({ key, keyAgreement: 0.2, tonalSegments: segments }), { agreement: 40 / 60, matches: 2, total: 3 });
  const fallbacks = [
    { key, keyAgreement: 0.7 },
    { key, keyAgreement: 0.7, tonalSegments: 'none' },
    { key, keyAgreement: 0.7, tonalSegments: [{ key: '', reason: 'error' }] },
    { key: '', keyAgreement: 0.7, tonalSegments: segments },
    { key, keyAgreement: 3, tonalSegments: [] },
  ];
  for (const result of fallbacks) {
    assert.deepEqual(sectionSupport(result), { agreement: clamp01(result.keyAgreement), matches: 0, total: 0 }, JSON.stringify(result));
  }
});

test('practicalTuning shows 440 within 10 cents, else the whole Hz', () => {
  const cases = [[441, 440], [442.5, 440], [437.5, 440], [443, 443], [432.4, 432], [436.5, 437], [0, 0], [-440, 0], [NaN, 0], ['440', 0], [undefined, 0]];
  for (const [frequency, shown] of cases) assert.equal(practicalTuning(frequency), shown, String(frequency));
});

const ready = (result, fields = {}) => ({ status: 'ready', message: 'Bereit', bpm: result.bpm, key: result.key, result, ...fields });
const tempoResult = (fields) => ({ bpm: 120, key: 'A Minor', keyStrength: 0.7, keyAgreement: 0.8, spread: 0.5, tempoConsensus: false, tempoConfidence: 2.5, ...fields });

test('tempo status, meter score and level at the worked numbers', () => {
  const cases = [
    { fields: {}, status: 'Sicher erkannt', score: 75, level: 'high' },
    { fields: { tempoConfidence: 0.4 }, status: 'Bitte kurz prüfen', score: 27, level: 'low' },
    { fields: { tempoConsensus: true, tempoConfidence: 5 }, status: 'Sehr sicher ✓', score: 100, level: 'high' },
    { fields: { tempoConfidence: 1.25 }, status: 'Gute Übereinstimmung', score: 55, level: 'mid' },
    { fields: { spread: 2.5, tempoConsensus: true, tempoConfidence: 3.5 }, status: 'Bitte kurz prüfen', score: 44, level: 'low' },
    { fields: { spread: 2 }, status: 'Sicher erkannt', score: 75, level: 'high' },
    { fields: { tempoConfidence: 1 }, status: 'Gute Übereinstimmung', score: 45, level: 'mid' },
  ];
  for (const { fields, status, score, level } of cases) {
    const track = ready(tempoResult(fields));
    const what = JSON.stringify(fields);
    assert.equal(tempoStatus(track), status, what);
    assert.equal(confidenceScore(track, 'tempo'), score, what);
    assert.deepEqual(meterState('tempo', score), { level, width: `${score}%`, title: `Sicherheit ${score} %` }, what);
  }
});

test('the key meter shows strength times agreement with its own label', () => {
  const track = ready(tempoResult({ keyStrength: 0.7, keyAgreement: 0.8 }));
  assert.equal(confidenceScore(track, 'key'), 56);
  assert.deepEqual(meterState('key', 56), {
    level: 'evidence',
    width: '56%',
    title: 'Stärke und Übereinstimmung der Tonartanalyse',
    label: 'Stärke und Übereinstimmung der Tonartanalyse',
    valueText: '56 / 100',
  });
});

test('manual values, missing results and missing values hide the meters', () => {
  const result = tempoResult({});
  const cases = [
    { what: 'no result yet', track: { status: 'analyzing', message: 'x' }, tempo: ANALYZING_STATUS, key: ANALYZING_STATUS },
    { what: 'failed without result', track: { status: 'error', message: 'x' }, tempo: SET_MANUALLY_STATUS, key: SET_MANUALLY_STATUS },
    { what: 'manual tempo', track: ready(result, { bpmManual: true }), tempo: MANUAL_STATUS, key: 'Gute Übereinstimmung', keyScore: 56 },
    { what: 'manual key', track: ready(result, { keyManual: true }), tempo: 'Sicher erkannt', tempoScore: 75, key: MANUAL_STATUS },
    { what: 'no tempo, no key', track: ready(tempoResult({ bpm: 0, key: '' })), tempo: SET_MANUALLY_STATUS, key: NO_KEY_STATUS },
  ];
  for (const { what, track, tempo, key, tempoScore = null, keyScore = null } of cases) {
    assert.deepEqual(
      [tempoStatus(track), keyStatus(track), confidenceScore(track, 'tempo'), confidenceScore(track, 'key')],
      [tempo, key, tempoScore, keyScore],
      what,
    );
  }
});

test('the second method is a title only when it differs by more than 1 BPM without consensus', () => {
  const cases = [
    [{ bpm: 120, percivalBpm: 121 }, ''],
    [{ bpm: 120, percivalBpm: 122 }, 'Zweites Verfahren: 122 BPM'],
    [{ bpm: 120, percivalBpm: 118.5 }, 'Zweites Verfahren: 118.5 BPM'],
    [{ bpm: 120, percivalBpm: 140, tempoConsensus: true }, ''],
    [{ bpm: 120, percivalBpm: 0 }, ''],
    [{ bpm: 0 }, ''],
    [undefined, ''],
  ];
  for (const [result, title] of cases) assert.equal(tempoStatusTitle(result), title, JSON.stringify(result));
});

test('the note line: progress while busy, the error, or the checks and warnings of the analysis', () => {
  const cases = [
    { what: 'busy', track: { status: 'analyzing', message: 'Abschnitt 2/4 analysieren', result: tempoResult({}) }, note: 'Abschnitt 2/4 analysieren …' },
    { what: 'failed', track: { status: 'error', message: 'Analyse dauert zu lange.', result: tempoResult({ tempoConsensus: true }) }, note: 'Analyse dauert zu lange.' },
    { what: 'nothing to say', track: ready(tempoResult({})), note: '' },
    { what: 'no key, no tempo', track: ready(tempoResult({ bpm: 0, key: '' })), note: `${NO_KEY_STATUS} ${NO_TEMPO_WARNING}` },
    { what: 'confirmed and varying', track: ready(tempoResult({ tempoConsensus: true, spread: 3 })), note: `${TEMPO_CONFIRMED} · ${TEMPO_VARIES_WARNING}` },
    { what: 'silent without key', track: ready(tempoResult({ key: '' }), { silent: true }), note: `${SILENT_WARNING} ${NO_KEY_STATUS}` },
    { what: 'a key set by hand keeps the warning', track: ready(tempoResult({ key: '' }), { key: 'C Major', keyManual: true }), note: NO_KEY_STATUS },
  ];
  for (const { what, track, note } of cases) assert.equal(analysisNote(track), note, what);
  assert.equal(TEMPO_VARIES_WARNING, 'Tempo variiert über den Track — ein festes DAW-Grid könnte nicht überall passen.');
});

test('while busy both statuses read "Analyse läuft", also with an earlier result', () => {
  const track = { ...ready(tempoResult({ percivalBpm: 130 })), status: 'queued', message: 'Wartet auf erneute Analyse' };
  assert.deepEqual(ratingTexts(track), {
    busy: true,
    tempoStatus: ANALYZING_STATUS,
    tempoTitle: 'Zweites Verfahren: 130 BPM',
    keyStatus: ANALYZING_STATUS,
    note: 'Wartet auf erneute Analyse …',
  });
});
