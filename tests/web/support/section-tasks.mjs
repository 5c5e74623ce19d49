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

// A stand-in for the engine's Worker that runs each task with `essentia` and answers after
// `delay(task)` turns of the event loop, so that tasks finish out of order. Given no library
// with its first task, it hands back a compiled one of its own (`compiled`) first, as the real
// section worker does. It keeps a log of what it was given and of its termination.
export function fakeSectionWorkers(essentia, delay = () => 0) {
  const made = [];
  const compiled = { library: 'compiled by the first section worker' };
  class FakeSectionWorker {
    constructor(address) {
      this.address = address;
      this.tasks = [];
      this.terminated = false;
      made.push(this);
    }

    postMessage({ library, task, samples }, transfer) {
      if (this.tasks.length === 0 && !library) setImmediate(() => this.terminated || this.onmessage({ data: { type: 'library', library: compiled } }));
      this.tasks.push({ library, task, length: samples.length, transferred: transfer.includes(samples.buffer) });
      let turns = delay(task);
      const answer = () => {
        if (turns-- > 0) return setImmediate(answer);
        if (this.terminated) return;
        let data;
        try {
          data = { type: 'outcome', outcome: structuredClone(runSectionTask(essentia, task, samples)) };
        } catch (error) {
          data = { type: 'error', message: error.message };
        }
        this.onmessage({ data });
      };
      setImmediate(answer);
    }

    terminate() {
      this.terminated = true;
    }
  }
  return { FakeSectionWorker, made, compiled };
}
