// Tempo estimation of one tempo section with the beat tracker and the second method. Each runs
// as a task of its own, so that both can run side by side.
import { ANALYSIS_RATE, audible, isValidTempo, tempoResult } from '../../desktop-dist/tonal-analysis.js';
import { readReleased, vectorValues, withVector } from './library.js';

function beatTracker(essentia, vector, start, end) {
  return readReleased(essentia.RhythmExtractor2013(vector, 240, 'multifeature', 40), (result) => ({
    bpm: result.bpm,
    confidence: result.confidence,
    start,
    end,
    ticks: vectorValues(essentia, result.ticks).map((tick) => tick + start),
  }));
}

function secondMethod(essentia, vector, start, end) {
  const { bpm } = essentia.PercivalBpmEstimator(vector, 1024, 2048, 128, 128, 240, 40, ANALYSIS_RATE);
  const second = { bpm, start, end };
  return isValidTempo(second) ? second : undefined;
}

const estimators = {
  beat: { run: 'beat tracker', estimate: beatTracker },
  second: { run: 'second method', estimate: secondMethod },
};

// What one estimator (`beat` or `second`) found in the section's samples: { estimate } on
// success (undefined for a second-method tempo that is not usable), { error } when the run
// failed, {} for an inaudible section. A failed conversion of the samples throws: it fails the
// whole analysis. `recordedRun` comes from recordedRuns.
export function estimateSectionTempo(essentia, kind, samples, section, recordedRun) {
  // On silence the beat tracker invents a tempo (even with some confidence), so an inaudible
  // section gives no estimate at all.
  if (!audible(samples)) return {};
  const start = section.start / ANALYSIS_RATE;
  const end = section.end / ANALYSIS_RATE;
  const { run, estimate } = estimators[kind];
  return withVector(essentia, samples, (vector) => {
    const { value, error } = recordedRun(run, () => estimate(essentia, vector, start, end));
    return error === undefined ? { estimate: value } : { error };
  });
}

// The tempo fields of the result from the estimators' outcomes of every section, in section
// order; per section the beat tracker's failure comes before the second method's.
export function gatherTempo(outcomes) {
  const found = { estimates: [], second: [], errors: [] };
  for (const { beat, second } of outcomes) {
    if (beat.estimate) found.estimates.push(beat.estimate);
    if (second.estimate) found.second.push(second.estimate);
    found.errors.push(...[beat.error, second.error].filter((error) => error !== undefined));
  }
  return { ...tempoResult(found.estimates, found.second), tempoErrors: found.errors, segments: outcomes.length };
}
