// The tonal phase: tuning, chroma and key of every 15-second section, then of the whole track.
// Each section is analysed on its own samples; the track's fields are gathered afterwards in
// section order, so that the result does not depend on where or in which order sections ran.
import {
  activeDuration,
  audible,
  consistentTuning,
  finalTuning,
  keyScores,
  referenceFrequency,
  summarizeKeys,
  summarizeTuning,
  tonalGate,
  tonalSections,
  trackKeySummary,
  tuningCounts,
} from '../../desktop-dist/tonal-analysis.js';
import { readReleased, vectorValues, withVector } from './library.js';
import { chroma, keyEstimates } from './section-key.js';

function tuningOf(essentia, vector, frameSize) {
  return readReleased(essentia.TuningFrequencyExtractor(vector, frameSize, 2048), ({ tuningFrequency }) =>
    finalTuning(vectorValues(essentia, tuningFrequency)),
  );
}

// Tuning measurements of a section's audible 5-second windows; failed windows go to `errors`.
function measureTuning(essentia, samples, sectionStart, rate, errors, recordedRun) {
  const measurements = [];
  for (const window of tonalSections(samples.length, rate, 5)) {
    const part = samples.subarray(window.start, window.end);
    if (!audible(part)) continue;
    const start = (sectionStart + window.start) / rate;
    const { value: frequency, error } = recordedRun(`tuning window at ${start} s`, () =>
      withVector(essentia, part, (vector) => consistentTuning(tuningOf(essentia, vector, 16384), tuningOf(essentia, vector, 32768))),
    );
    if (error !== undefined) errors.push({ start, message: error });
    else if (frequency > 0) measurements.push({ frequency, weight: activeDuration(part, rate) });
  }
  return measurements;
}

// What one tonal section gives the track: its segment, its key estimates, the tuning
// measurements that count for the track, its correlation scores weighted by its active
// seconds (as [key name, score] pairs), and its failures. `samples` are the section's own;
// `recordedRun` comes from recordedRuns.
export function analyzeTonalSection(essentia, samples, section, index, rate, recordedRun) {
  const start = section.start / rate;
  const end = section.end / rate;
  const outcome = { estimates: [], tuning: [], scores: [], tonalErrors: [], tuningErrors: [] };
  const activeSeconds = activeDuration(samples, rate);
  if (!audible(samples)) return { ...outcome, segment: { start, end, key: '', reason: 'silent' } };

  const measurements = measureTuning(essentia, samples, section.start, rate, outcome.tuningErrors, recordedRun);
  const tuning = summarizeTuning(measurements);
  const reference = referenceFrequency(tuning);
  const { value: profile, error } = recordedRun('chroma', () => chroma(essentia, samples, rate, reference));
  if (error !== undefined) {
    outcome.tonalErrors.push({ start, message: error });
    return { ...outcome, segment: { start, end, key: '', reason: 'error' } };
  }
  const { pitchClasses, chromaContrast, tonal } = tonalGate(profile);
  const estimates = tonal
    ? keyEstimates(essentia, samples, { segment: index, weight: activeSeconds, start, rate, reference }, outcome.tonalErrors, recordedRun)
    : [];
  const summary = summarizeKeys(estimates);
  if (estimates.some((estimate) => estimate.strength > 0)) {
    outcome.scores = [...keyScores(profile)].map(([name, score]) => [name, score * activeSeconds]);
  }
  outcome.estimates = estimates;
  if (tuningCounts(pitchClasses, summary.key)) outcome.tuning = measurements;
  return { ...outcome, segment: { start, end, ...summary, pitchClasses, chromaContrast, activeSeconds, ...tuning } };
}

// The tonal part of the result from the outcomes of all tonal sections, in section order.
export function gatherTonality(outcomes, length, rate) {
  const scores = new Map();
  for (const outcome of outcomes) {
    for (const [name, score] of outcome.scores) scores.set(name, (scores.get(name) ?? 0) + score);
  }
  const tonalSegments = outcomes.map((outcome) => outcome.segment);
  return {
    ...trackKeySummary(
      outcomes.flatMap((outcome) => outcome.estimates),
      tonalSegments.map((segment) => segment.key),
      scores,
    ),
    ...summarizeTuning(outcomes.flatMap((outcome) => outcome.tuning)),
    tonalSegments,
    tonalErrors: outcomes.flatMap((outcome) => outcome.tonalErrors),
    tuningErrors: outcomes.flatMap((outcome) => outcome.tuningErrors),
    tonalCoverageSeconds: length / rate,
  };
}
