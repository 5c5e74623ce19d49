// Runs section tasks side by side on section workers: dedicated workers of the analysis worker,
// each with its own instance of the analysis library. All start with the library's compiled
// module when the page sent one; else the first worker compiles it and hands it back, and the
// others start with that module, so that all share its code. A worker gets one task at a time
// with a copy of its section's samples only, and the next task when it answers. A worker whose
// library instance trapped is ended at once and a fresh one takes its place. Every section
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

// What a trap warning calls a task.
function taskName({ kind, index }) {
  const section = `section ${index + 1}`;
  if (kind === 'tonal') return `tonal ${section}`;
  return `the ${kind === 'beat' ? 'beat tracker' : 'second method'} of tempo ${section}`;
}

// `runTasks` for the job (see analyzeAudio), with section workers loaded from `address`, given
// the compiled `library` if there is one. A worker whose library instance trapped is ended and
// a fresh one takes its place; the task runs again from its start, once. When it traps there
// too, the run it cut off is given up (recorded with the trap's text, see recordedRuns) and
// the task goes on past it on another fresh worker; a repeated trap outside the recorded runs
// fails the job, as any failure there does. Each trap is posted as a warning for the page.
export function sectionWorkerRunner(address, cores, library) {
  return (tasks, audio, post) =>
    new Promise((resolve, reject) => {
      const outcomes = new Array(tasks.length);
      const traps = tasks.map(() => ({ retried: false, givenUp: [] }));
      const again = [];
      const workers = new Set();
      const waitingForLibrary = [];
      let shared = library;
      let compiler = null;
      let started = 0;
      let answered = 0;
      let ended = false;
      const end = (settle, value) => {
        if (ended) return;
        ended = true;
        for (const worker of workers) worker.terminate();
        settle(value);
      };
      // Tasks to run again come first; a task posts its progress message when it first starts.
      const nextTask = () => {
        if (again.length > 0) return again.shift();
        if (started === tasks.length) return undefined;
        const position = started;
        started += 1;
        if (tasks[position].progress) post(tasks[position].progress);
        return position;
      };
      const give = (worker, firstLibrary) => {
        const position = nextTask();
        if (position === undefined) return;
        const { kind, section, index } = tasks[position];
        const samples = audio.slice(section.start, section.end);
        worker.onmessage = ({ data }) => {
          if (!ended) answer(worker, position, data);
        };
        worker.postMessage({ library: firstLibrary, task: { kind, section, index }, givenUp: traps[position].givenUp, samples }, [samples.buffer]);
      };
      const answer = (worker, position, data) => {
        if (data?.type === 'library') {
          shared = data.library;
          compiler = null;
          return waitingForLibrary.splice(0).forEach((other) => give(other, shared));
        }
        if (data?.type === 'trap') return trapped(worker, position, data);
        if (data?.type !== 'outcome') return end(reject, new Error(data?.message));
        outcomes[position] = data.outcome;
        answered += 1;
        if (answered === tasks.length) end(resolve, outcomes);
        else give(worker);
      };
      const trapped = (worker, position, { run, message }) => {
        worker.terminate();
        workers.delete(worker);
        if (compiler === worker) compiler = null;
        const trap = traps[position];
        const where = `The analysis library trapped in ${taskName(tasks[position])}${run ? `, ${run}` : ''}: ${message}`;
        if (!trap.retried) {
          trap.retried = true;
          post({ type: 'warning', message: `${where}. The task runs again on a fresh instance.` });
        } else if (run === undefined) {
          post({ type: 'warning', message: `${where}. It trapped on a fresh instance too; the analysis fails.` });
          return end(reject, new Error(message));
        } else {
          trap.givenUp.push([run, message]);
          post({ type: 'warning', message: `${where}. It trapped on a fresh instance too and is recorded as the run's failure.` });
        }
        again.push(position);
        start(newWorker());
      };
      const newWorker = () => {
        const worker = new Worker(address);
        // Handled here, so that the page hears of it once, as the job's error reply.
        worker.onerror = (event) => {
          event.preventDefault();
          end(reject, new Error(event.message || ANALYSIS_START_MESSAGE));
        };
        workers.add(worker);
        return worker;
      };
      // A worker starts with the shared module; without one, a single worker compiles it and
      // the others wait for it.
      const start = (worker) => {
        if (shared) return give(worker, shared);
        if (compiler) return waitingForLibrary.push(worker);
        compiler = worker;
        give(worker);
      };
      const count = sectionWorkerCount(cores, tasks.length);
      if (count === 0) return resolve(outcomes);
      Array.from({ length: count }, newWorker).forEach(start);
    });
}
