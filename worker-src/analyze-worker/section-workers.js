// Runs section tasks side by side on section workers: dedicated workers of the analysis worker,
// each with its own instance of the analysis library. All start with the library's compiled
// module when the page sent one; else the first worker compiles it and hands it back, and the
// others start with that module, so that all share its code. A worker gets one task at a time
// with a copy of its section's samples only, and the next task when it answers. Every section
// worker ends with the job: after the last outcome, on the first failure, and when the analysis
// worker itself is terminated (its own workers go with it).
import { ANALYSIS_START_MESSAGE } from '../../desktop-dist/analysis-clients.js';

// One core stays with the page, but never fewer than two section workers: on two cores one
// alone would take as long as a single worker, which a long track needs more than its time
// limit for. At most seven, which bounds the memory on larger machines: each worker's library
// heap grows to about 60 MB on a 30-second tempo section. On eight cores seven workers sharing
// the page's library took about half the time of three (a 20-minute track 27 s against 56 s in
// WebKitGTK) for about 120 MB more at the peak. No more workers than tasks. WebKit gives the
// core count only as 4 or 8, so the host runs three workers on two to seven cores.
const MIN_SECTION_WORKERS = 2;
const MAX_SECTION_WORKERS = 7;

export function sectionWorkerCount(cores, tasks) {
  const available = Math.min(MAX_SECTION_WORKERS, Math.max(MIN_SECTION_WORKERS, Number.isInteger(cores) ? cores - 1 : 0));
  return Math.max(0, Math.min(available, tasks));
}

// `runTasks` for the job (see analyzeAudio), with section workers loaded from `address`, given
// the compiled `library` if there is one.
export function sectionWorkerRunner(address, cores, library) {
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
      const startNext = (worker, shared) => {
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
        worker.postMessage({ library: shared, task: { kind, section, index }, samples }, [samples.buffer]);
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
      if (library) for (const worker of workers) startNext(worker, library);
      else startNext(workers[0]);
    });
}
