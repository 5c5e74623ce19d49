// Tempo estimation of one tempo section with the beat tracker and the second method.
import { ANALYSIS_RATE, audible, isValidTempo } from '../../desktop-dist/tonal-analysis.js';
import { errorText, readReleased, vectorValues, withVector } from './library.js';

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
  return { bpm, start, end };
}

// Adds the section's estimates to `found` ({ estimates, second, errors }). A failed run is
// recorded and skipped; a failed conversion of the samples fails the whole analysis.
export function estimateSectionTempo(essentia, audio, section, found) {
  const samples = audio.subarray(section.start, section.end);
  // On silence the beat tracker invents a tempo (even with some confidence), so an inaudible
  // section gives no estimate at all.
  if (!audible(samples)) return;
  const start = section.start / ANALYSIS_RATE;
  const end = section.end / ANALYSIS_RATE;
  withVector(essentia, samples, (vector) => {
    try {
      found.estimates.push(beatTracker(essentia, vector, start, end));
    } catch (error) {
      found.errors.push(errorText(error, essentia));
    }
    try {
      const second = secondMethod(essentia, vector, start, end);
      if (isValidTempo(second)) found.second.push(second);
    } catch (error) {
      found.errors.push(errorText(error, essentia));
    }
  });
}
