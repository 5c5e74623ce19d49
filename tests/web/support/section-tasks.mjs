// Runners of the analysis job's section tasks inside node, with the real analysis library.
import { runSectionTask } from '../../../worker-src/analyze-worker/tasks.js';

const samplesOf = (audio, { section }) => audio.slice(section.start, section.end);

// One task after the other in task order, as a single worker would run them.
export function inlineRunner(essentia) {
  return async (tasks, audio, post) =>
    tasks.map((task) => {
      if (task.progress) post(task.progress);
      return runSectionTask(essentia, task, samplesOf(audio, task));
    });
}

// Stand-ins for the ports to the page's section workers: each runs its tasks with `essentia`
// and answers after `delay(task)` turns of the event loop, so that tasks finish out of order.
// Each keeps a log of what it was given and whether it was closed.
export function fakeSectionPorts(essentia, count, delay = () => 0) {
  return Array.from({ length: count }, () => ({
    tasks: [],
    closed: false,
    postMessage({ task, samples }, transfer) {
      this.tasks.push({ task, length: samples.length, transferred: transfer.includes(samples.buffer) });
      let turns = delay(task);
      const answer = () => {
        if (turns-- > 0) return setImmediate(answer);
        if (this.closed) return;
        let data;
        try {
          data = { type: 'outcome', outcome: structuredClone(runSectionTask(essentia, task, samples)) };
        } catch (error) {
          data = { type: 'error', message: error.message };
        }
        this.onmessage({ data });
      };
      setImmediate(answer);
    },
    close() {
      this.closed = true;
    },
  }));
}
