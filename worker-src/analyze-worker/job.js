// The analysis worker's one job: every section task, then the result gathered from them, then
// one reply.
import { errorText } from './library.js';
import { gatherResult, sectionTasks } from './tasks.js';

// The AnalysisResult of a mono signal at 44,100 Hz. `runTasks(tasks, audio, post)` runs the
// tasks, posting each task's progress message as it starts, and resolves with their outcomes
// in task order.
export async function analyzeAudio(audio, runTasks, post) {
  const tasks = sectionTasks(audio.length);
  const outcomes = await runTasks(tasks, audio, post);
  return gatherResult(tasks, outcomes, audio.length);
}

// Answers the request with a result reply, or with an error reply carrying the failure's text.
export async function runAnalysisJob(audio, runTasks, post) {
  try {
    post({ type: 'result', result: await analyzeAudio(audio, runTasks, post) });
  } catch (error) {
    post({ type: 'error', message: errorText(error) });
  }
}
