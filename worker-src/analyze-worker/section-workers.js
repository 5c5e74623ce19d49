// Runs section tasks side by side on section workers: dedicated workers of the analysis worker,
// each with its own instance of the analysis library. The first worker compiles the library's
// module and hands it back; the others start with that module, so that all share its code. A
// worker gets one task at a time with a copy of its section's samples only, and the next task
// when it answers. Every section worker ends with the job: after the last outcome, on the first
// failure, and when the analysis worker itself is terminated (its own workers go with it).
import { ANALYSIS_START_MESSAGE } from '../../desktop-dist/analysis-clients.js';

// One core stays with the page, but never fewer than two section workers: on two cores one
// alone would take as long as a single worker, which a long track needs more than its time
// limit for. Never more than three: in WebKitGTK more workers running the library slowed each
// other down (on an 8-core machine four took longer than three, seven longer than one; measured
// while each worker still compiled its own copy of the library),
// while in Chromium three are nearly as fast as seven. No more workers than tasks.
const MIN_SECTION_WORKERS = 2;
const MAX_SECTION_WORKERS = 3;

export function sectionWorkerCount(cores, tasks) {
  const available = Math.min(MAX_SECTION_WORKERS, Math.max(MIN_SECTION_WORKERS, Number.isInteger(cores) ? cores - 1 : 0));
  return Math.max(0, Math.min(available, tasks));
}

// `runTasks` for the job (see analyzeAudio), with section workers loaded from `address`.
export function sectionWorkerRunner(address, cores) {
  return (tasks, audio, post) =>
    new Promise((resolve, reject) => {
      const outcomes = new Array(tasks.length);
      const workers = [];
      let started = 0;
      let answered = 0;
      let ended = false;
      const end = (settle, value) => {
        if (ended) return;
        ended = true;
        for (const worker of workers) worker.terminate();
        settle(value);
      };
      const startNext = (worker, library) => {
        if (started === tasks.length) return;
        const position = started;
        started += 1;
        const { kind, section, index, progress } = tasks[position];
        if (progress) post(progress);
        const samples = audio.slice(section.start, section.end);
        worker.onmessage = ({ data }) => {
          if (ended) return;
          if (data?.type === 'library') return workers.slice(1).forEach((other) => startNext(other, data.library));
          if (data?.type !== 'outcome') return end(reject, new Error(data?.message));
          outcomes[position] = data.outcome;
          answered += 1;
          if (answered === tasks.length) end(resolve, outcomes);
          else startNext(worker);
        };
        worker.postMessage({ library, task: { kind, section, index }, samples }, [samples.buffer]);
      };
      const count = sectionWorkerCount(cores, tasks.length);
      if (count === 0) return resolve(outcomes);
      for (let made = 0; made < count; made += 1) {
        const worker = new Worker(address);
        // Handled here, so that the page hears of it once, as the job's error reply.
        worker.onerror = (event) => {
          event.preventDefault();
          end(reject, new Error(event.message || ANALYSIS_START_MESSAGE));
        };
        workers.push(worker);
      }
      startNext(workers[0]);
    });
}
