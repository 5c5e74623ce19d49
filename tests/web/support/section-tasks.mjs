// Runners of the analysis job's section tasks inside node, with the real analysis library.
import { answerSectionTask, runSectionTask } from '../../../worker-src/analyze-worker/tasks.js';
import { watchLibrary } from './essentia-node.mjs';

const samplesOf = (audio, { section }) => audio.slice(section.start, section.end);

// One task after the other in task order, as a single worker would run them.
export function inlineRunner(essentia) {
  return async (tasks, audio, post) =>
    tasks.map((task) => {
      if (task.progress) post(task.progress);
      return runSectionTask(essentia, task, samplesOf(audio, task));
    });
}

// A stand-in for the engine's Worker that answers each task as the real section worker does,
// with `essentia`, after `delay(task)` turns of the event loop, so that tasks finish out of
// order. Given no library with its first task, it hands back a compiled one of its own
// (`compiled`) first, as the real section worker does. `fail({ worker, task, name, args })`
// may answer a failure for the library to throw from the call `name` instead of running it (a
// WebAssembly.RuntimeError stands for a trap). After a trap the stand-in takes no more tasks,
// as the real one closes; it keeps a log of what it was given and of its end.
export function fakeSectionWorkers(essentia, { delay = () => 0, fail = () => null } = {}) {
  const made = [];
  const compiled = { library: 'compiled by the first section worker' };
  class FakeSectionWorker {
    constructor(address) {
      this.address = address;
      this.tasks = [];
      this.terminated = false;
      this.trapped = false;
      this.tasksAfterTrap = 0;
      made.push(this);
    }

    postMessage({ library, task, samples, givenUp }, transfer) {
      if (this.trapped) {
        this.tasksAfterTrap += 1;
        return;
      }
      if (this.tasks.length === 0 && !library) setImmediate(() => this.terminated || this.onmessage({ data: { type: 'library', library: compiled } }));
      this.tasks.push({ library, task, givenUp, length: samples.length, transferred: transfer.includes(samples.buffer) });
      const failing = watchLibrary(essentia, (name, args) => {
        const failure = fail({ worker: this, task, name, args });
        if (failure) throw failure;
        return null;
      }).library;
      let turns = delay(task);
      const answer = () => {
        if (turns-- > 0) return setImmediate(answer);
        if (this.terminated) return;
        const data = structuredClone(answerSectionTask(() => failing, task, samples, givenUp));
        this.trapped = data.type === 'trap';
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
