// The tonal phase: tuning, chroma and key of every 15-second section, then of the whole track.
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
  tonalProgress,
  tonalSections,
  trackKeySummary,
  tuningCounts,
} from '../../desktop-dist/tonal-analysis.js';
import { errorText, readReleased, vectorValues, withVector } from './library.js';
import { chroma, keyEstimates } from './section-key.js';

function tuningOf(essentia, vector, frameSize) {
  return readReleased(essentia.TuningFrequencyExtractor(vector, frameSize, 2048), ({ tuningFrequency }) =>
    finalTuning(vectorValues(essentia, tuningFrequency)),
  );
}

// Tuning measurements of a section's audible 5-second windows; failed windows go to `errors`.
function measureTuning(essentia, samples, sectionStart, rate, errors) {
  const measurements = [];
  for (const window of tonalSections(samples.length, rate, 5)) {
    const part = samples.subarray(window.start, window.end);
    if (!audible(part)) continue;
    try {
      const frequency = withVector(essentia, part, (vector) =>
        consistentTuning(tuningOf(essentia, vector, 16384), tuningOf(essentia, vector, 32768)),
      );
      if (frequency > 0) measurements.push({ frequency, weight: activeDuration(part, rate) });
    } catch (error) {
      errors.push({ start: (sectionStart + window.start) / rate, message: errorText(error, essentia) });
    }
  }
  return measurements;
}

function analyzeSection(essentia, audio, section, index, rate, track) {
  const samples = audio.subarray(section.start, section.end);
  const start = section.start / rate;
  const end = section.end / rate;
  const activeSeconds = activeDuration(samples, rate);
  if (!audible(samples)) return { start, end, key: '', reason: 'silent' };

  const measurements = measureTuning(essentia, samples, section.start, rate, track.tuningErrors);
  const tuning = summarizeTuning(measurements);
  const reference = referenceFrequency(tuning);
  let profile;
  try {
    profile = chroma(essentia, samples, rate, reference);
  } catch (error) {
    track.tonalErrors.push({ start, message: errorText(error, essentia) });
    return { start, end, key: '', reason: 'error' };
  }
  const { pitchClasses, chromaContrast, tonal } = tonalGate(profile);
  const estimates = tonal
    ? keyEstimates(essentia, samples, { segment: index, weight: activeSeconds, start, rate, reference }, track.tonalErrors)
    : [];
  const summary = summarizeKeys(estimates);
  if (estimates.some((estimate) => estimate.strength > 0)) {
    for (const [name, score] of keyScores(profile)) track.scores.set(name, (track.scores.get(name) ?? 0) + score * activeSeconds);
  }
  track.estimates.push(...estimates);
  if (tuningCounts(pitchClasses, summary.key)) track.tuning.push(...measurements);
  return { start, end, ...summary, pitchClasses, chromaContrast, activeSeconds, ...tuning };
}

// The tonal part of the result; posts one progress message per section.
export function analyzeTonality(essentia, audio, rate, post) {
  const sections = tonalSections(audio.length, rate);
  const track = { estimates: [], tuning: [], scores: new Map(), tonalErrors: [], tuningErrors: [] };
  const tonalSegments = sections.map((section, index) => {
    post(tonalProgress(index, sections.length));
    return analyzeSection(essentia, audio, section, index, rate, track);
  });
  return {
    ...trackKeySummary(
      track.estimates,
      tonalSegments.map((segment) => segment.key),
      track.scores,
    ),
    ...summarizeTuning(track.tuning),
    tonalSegments,
    tonalErrors: track.tonalErrors,
    tuningErrors: track.tuningErrors,
    tonalCoverageSeconds: audio.length / rate,
  };
}
