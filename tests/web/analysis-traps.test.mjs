// Traps of the analysis library in the analysis job. A trap says nothing about the music: the
// section worker that trapped is ended and a fresh one runs its task again, once; only a run
// that traps on a fresh instance too is recorded, exactly as a failure of that run that the
// library reported itself would be. The section workers are stand-ins that run the real tasks
// with the real library in node; their traps are thrown in place of chosen library calls.
import assert from 'node:assert/strict';
import { afterEach, before, test } from 'node:test';
import { runAnalysisJob } from '../../worker-src/analyze-worker/job.js';
import { sectionWorkerRunner } from '../../worker-src/analyze-worker/section-workers.js';
import { answerSectionTask } from '../../worker-src/analyze-worker/tasks.js';
import { clickTrackWithChords } from './support/analysis-signals.mjs';
import { loadEssentia, watchLibrary } from './support/essentia-node.mjs';
import { fakeSectionWorkers } from './support/section-tasks.mjs';

const essentia = loadEssentia();
// One tempo section (the beat tracker's task and the second method's) and one tonal section of
// two tuning windows.
const audio = clickTrackWithChords({ seconds: 8, bpm: 120, tonic: 9, mode: 'Major' });
const address = 'analyze-section-worker.js?v=0123456789ab';
const cores = 8;
const TRAP = 'memory access out of bounds';
const originalWorker = globalThis.Worker;
afterEach(() => {
  globalThis.Worker = originalWorker;
});

// The job's outcome on stand-in workers whose library fails as `fail` says.
async function job(fail) {
  const { FakeSectionWorker, made, compiled } = fakeSectionWorkers(essentia, { fail });
  globalThis.Worker = FakeSectionWorker;
  const replies = [];
  await runAnalysisJob(audio, sectionWorkerRunner(address, cores), (reply) => replies.push(reply));
  const final = replies.at(-1);
  return {
    result: final.type === 'result' ? final.result : undefined,
    error: final.type === 'error' ? final.message : undefined,
    warnings: replies.filter((reply) => reply.type === 'warning').map((reply) => reply.message),
    progress: replies.filter((reply) => reply.type === 'progress'),
    made,
    compiled,
  };
}

// Failures, as `Failure` with the text TRAP, of the library calls that `where` lists: each
// with the task kind and call name, `times` at most (every time without a count), and only
// for arguments that `also` accepts.
function failing(Failure, ...where) {
  const left = where.map(({ times = Infinity }) => times);
  return ({ task, name, args }) => {
    const index = where.findIndex((place, at) => place.kind === task.kind && place.name === name && (place.also?.(args) ?? true) && left[at] > 0);
    if (index < 0) return null;
    left[index] -= 1;
    return new Failure(TRAP);
  };
}

const trap = (...where) => failing(WebAssembly.RuntimeError, ...where);
const libraryError = (...where) => failing(Error, ...where);
const given = (made, kind) => made.flatMap((worker) => worker.tasks).filter(({ task }) => task.kind === kind).length;
let clean;
before(async () => {
  clean = await job(() => null);
});

test('a trap ends the worker and a fresh one runs the task again, once; a second trap is recorded like a failure of that run', async () => {
  assert.deepEqual([clean.result.bpm, clean.result.key, clean.warnings], [120, 'A Major', []]);
  const initial = clean.made.length;
  const beatTracker = { kind: 'beat', name: 'RhythmExtractor2013' };
  const tuning = { kind: 'tonal', name: 'TuningFrequencyExtractor' };
  const keyProfile = { kind: 'tonal', name: 'KeyExtractor', also: (args) => args[9] === 'krumhansl' };
  const chroma = { kind: 'tonal', name: 'Windowing' };
  const cases = [
    { name: 'the beat tracker traps once', where: [{ ...beatTracker, times: 1 }], same: clean, given: { beat: 2, tonal: 1 } },
    {
      name: 'the beat tracker, both tuning windows and one key profile trap every time',
      where: [beatTracker, tuning, keyProfile],
      same: await job(libraryError(beatTracker, tuning, keyProfile)),
      // The beat task: again from its start, then past its given-up run. The tonal task: again
      // from its start, then past each given-up run (two windows, one key profile).
      given: { beat: 3, tonal: 5 },
    },
    { name: 'the chroma traps every time', where: [chroma], same: await job(libraryError(chroma)), given: { beat: 1, tonal: 3 } },
  ];
  for (const { name, where, same, given: times } of cases) {
    const trapped = await job(trap(...where));
    const fresh = times.beat + times.tonal - 2;
    if (same !== clean) assert.notDeepEqual(same.result, clean.result, `${name}: the failures show in the result`);
    assert.deepEqual(trapped.result, same.result, `${name}: the result`);
    assert.deepEqual(trapped.progress, clean.progress, `${name}: the progress messages`);
    assert.deepEqual({ beat: given(trapped.made, 'beat'), tonal: given(trapped.made, 'tonal') }, times, `${name}: tasks given`);
    assert.equal(trapped.made.length, initial + fresh, `${name}: a fresh worker per trap`);
    assert.equal(trapped.warnings.length, fresh, `${name}: a warning per trap`);
    const again = trapped.warnings.filter((warning) => warning.endsWith(`: ${TRAP}. The task runs again on a fresh instance.`));
    assert.equal(again.length, (times.beat > 1) + (times.tonal > 1), `${name}: each task runs again once`);
    for (const warning of trapped.warnings.filter((each) => !again.includes(each))) {
      assert.match(warning, /\. It trapped on a fresh instance too and is recorded as the run's failure\.$/, name);
    }
    for (const worker of trapped.made.slice(initial)) assert.equal(worker.tasks[0].library, trapped.compiled, `${name}: a fresh worker starts with the shared module`);
    for (const worker of trapped.made.filter((each) => each.trapped)) {
      assert.ok(worker.terminated, `${name}: a trapped worker is ended`);
      assert.equal(worker.tasksAfterTrap, 0, `${name}: a trapped worker gets no other task`);
    }
  }
});

test('a failure that the library reports itself is recorded at once, on the same worker', async () => {
  const failed = await job(libraryError({ kind: 'second', name: 'PercivalBpmEstimator' }));
  assert.deepEqual(failed.result.tempoErrors, [TRAP]);
  assert.deepEqual(failed.warnings, []);
  assert.equal(failed.made.length, clean.made.length, 'no fresh worker');
  assert.equal(given(failed.made, 'second'), 1, 'the task ran once');
});

test('a trap outside the recorded runs: the task runs again once, then the analysis fails with the trap', async () => {
  const conversion = { kind: 'beat', name: 'arrayToVector' };
  const once = await job(trap({ ...conversion, times: 1 }));
  assert.deepEqual(once.result, clean.result);
  assert.equal(once.warnings.length, 1);

  const always = await job(trap(conversion));
  assert.equal(always.error, TRAP);
  assert.equal(always.warnings.length, 2);
  assert.match(always.warnings[1], /^The analysis library trapped in the beat tracker of tempo section 1: .+\. It trapped on a fresh instance too; the analysis fails\.$/);
  assert.ok(always.made.every((worker) => worker.terminated), 'every section worker ended');
  assert.ok(always.made.every((worker) => worker.tasksAfterTrap === 0), 'no trapped worker got another task');
});

// Real traps inside the library, each on an instance of its own: they leave the task named
// after the run that they cut off, not recorded as its failure.
test("the library's own traps leave the task as traps of the run", () => {
  const samples = audio.slice();
  const task = { kind: 'beat', section: { start: 0, end: samples.length }, index: 0 };
  const cases = [
    {
      name: 'an access out of bounds',
      // The signal's address points past the heap.
      corrupt: (name, [signal, ...rest]) => name === 'RhythmExtractor2013' ? [Object.create(Object.getPrototypeOf(signal), { $$: { value: { ...signal.$$, ptr: 0x7ffffff0 } } }), ...rest] : null,
      message: /out of bounds/,
    },
    {
      name: 'a heap that may not grow',
      corrupt: (name) => {
        if (name === 'RhythmExtractor2013') {
          WebAssembly.Memory.prototype.grow = () => {
            throw new RangeError('no memory');
          };
        }
        return null;
      },
      message: /^abort\(/,
    },
  ];
  const grow = WebAssembly.Memory.prototype.grow;
  for (const { name, corrupt, message } of cases) {
    const fresh = loadEssentia({ fresh: true });
    try {
      const answer = answerSectionTask(() => watchLibrary(fresh, corrupt).library, task, samples.slice(), []);
      assert.equal(answer.type, 'trap', name);
      assert.equal(answer.run, 'beat tracker', name);
      assert.match(answer.message, message, name);
    } finally {
      WebAssembly.Memory.prototype.grow = grow;
    }
  }
});
