// The analysis worker's one job: tempo by sections, then the tonal phase, then one reply.
import { ANALYSIS_RATE, tempoProgress, tempoResult, tempoSections } from '../../desktop-dist/tonal-analysis.js';
import { errorText } from './library.js';
import { estimateSectionTempo } from './tempo.js';
import { analyzeTonality } from './tonality.js';

// The AnalysisResult of a mono signal at 44,100 Hz; posts progress messages as it goes.
export function analyzeAudio(essentia, audio, post) {
  const sections = tempoSections(audio.length, ANALYSIS_RATE);
  const found = { estimates: [], second: [], errors: [] };
  sections.forEach((section, index) => {
    post(tempoProgress(index, sections.length));
    estimateSectionTempo(essentia, audio, section, found);
  });
  const tonal = analyzeTonality(essentia, audio, ANALYSIS_RATE, post);
  return { ...tonal, ...tempoResult(found.estimates, found.second), tempoErrors: found.errors, segments: sections.length };
}

// Answers the request with a result reply, or with an error reply carrying the failure's text.
export function runAnalysisJob(essentia, audio, post) {
  try {
    post({ type: 'result', result: analyzeAudio(essentia, audio, post) });
  } catch (error) {
    post({ type: 'error', message: errorText(error, essentia) });
  }
}
