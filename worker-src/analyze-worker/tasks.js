// The analysis cut into independent section tasks: per tempo section the beat tracker and the
// second method, per tonal section its tuning, chroma and key. A task needs only its section's
// samples; the result is gathered from the tasks' outcomes in section order.
import { ANALYSIS_RATE, tempoProgress, tempoSections, tonalProgress, tonalSections } from '../../desktop-dist/tonal-analysis.js';
import { errorText, isTrap } from './library.js';
import { recordedRuns } from './recorded-runs.js';
import { estimateSectionTempo, gatherTempo } from './tempo.js';
import { analyzeTonalSection, gatherTonality } from './tonality.js';

// The tasks of a signal of `length` samples, in the order in which they start. A task with a
// `progress` message has it posted when it starts, so that the messages run as the sections do.
export function sectionTasks(length) {
  const tempo = tempoSections(length, ANALYSIS_RATE);
  const tonal = tonalSections(length, ANALYSIS_RATE);
  return [
    ...tempo.flatMap((section, index) => [
      { kind: 'beat', section, index, progress: tempoProgress(index, tempo.length) },
      { kind: 'second', section, index },
    ]),
    ...tonal.map((section, index) => ({ kind: 'tonal', section, index, progress: tonalProgress(index, tonal.length) })),
  ];
}

// The outcome of one task from its section's samples, with the task's given-up runs (see
// recordedRuns). A failure it does not record itself fails the whole analysis; a trap leaves it.
export function runSectionTask(essentia, { kind, section, index }, samples, givenUp = []) {
  const recordedRun = recordedRuns(essentia, givenUp);
  if (kind === 'tonal') return analyzeTonalSection(essentia, samples, section, index, ANALYSIS_RATE, recordedRun);
  return estimateSectionTempo(essentia, kind, samples, section, recordedRun);
}

// A section worker's answer to one task: { type: "outcome", outcome }; { type: "trap", run,
// message } when the library trapped (`run` names the recorded run that the trap cut off, if
// any), after which the instance must run nothing more; { type: "error", message } for any
// other failure that the task does not record. `load()` gives the library instance.
export function answerSectionTask(load, task, samples, givenUp) {
  let essentia;
  try {
    essentia = load();
    return { type: 'outcome', outcome: runSectionTask(essentia, task, samples, givenUp) };
  } catch (error) {
    if (isTrap(error)) return { type: 'trap', run: error.run, message: errorText(error) };
    return { type: 'error', message: errorText(error, essentia) };
  }
}

// The AnalysisResult from the outcomes of `tasks` (same order) for a signal of `length` samples.
export function gatherResult(tasks, outcomes, length) {
  const tempo = [];
  const tonal = [];
  tasks.forEach(({ kind, index }, position) => {
    if (kind === 'tonal') tonal[index] = outcomes[position];
    else tempo[index] = { ...tempo[index], [kind]: outcomes[position] };
  });
  return { ...gatherTonality(tonal, length, ANALYSIS_RATE), ...gatherTempo(tempo) };
}
