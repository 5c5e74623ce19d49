// The analysis job on section workers: tasks handed out side by side, the result gathered in
// section order, the workers ended with the job. The workers here are stand-ins that run the
// real section tasks with the real library in node and answer out of order.
import assert from 'node:assert/strict';
import { afterEach, test } from 'node:test';
import { ANALYSIS_START_MESSAGE } from '../../desktop-dist/analysis-clients.js';
import { analyzeAudio, runAnalysisJob } from '../../worker-src/analyze-worker/job.js';
import { sectionWorkerCount, sectionWorkerRunner } from '../../worker-src/analyze-worker/section-workers.js';
import { clickTrackWithChords } from './support/analysis-signals.mjs';
import { loadEssentia } from './support/essentia-node.mjs';
import { fakeSectionWorkers, inlineRunner } from './support/section-tasks.mjs';

const essentia = loadEssentia();
const audio = clickTrackWithChords({ seconds: 45, bpm: 124, tonic: 4, mode: 'Minor' });
const address = 'analyze-section-worker.js?v=0123456789ab';
const originalWorker = globalThis.Worker;
afterEach(() => {
  globalThis.Worker = originalWorker;
});

test('section workers: one core is left to the page, two to seven workers, no more than tasks', () => {
  const cases = [
    [16, 100, 7],
    [8, 100, 7],
    [4, 100, 3],
    [3, 100, 2],
    [2, 100, 2],
    [1, 100, 2],
    [undefined, 100, 2],
    [8, 5, 5],
    [8, 2, 2],
    [2, 1, 1],
    [8, 0, 0],
  ];
  for (const [cores, tasks, count] of cases) assert.equal(sectionWorkerCount(cores, tasks), count, `${cores} cores, ${tasks} tasks`);
});

test('tasks finishing out of order give the sequential result and progress, on section samples only', async () => {
  const sequentialMessages = [];
  const sequential = await analyzeAudio(audio, inlineRunner(essentia), (message) => sequentialMessages.push(message));

  // Later tasks answer sooner, so that every outcome arrives out of order.
  const { FakeSectionWorker, made, compiled } = fakeSectionWorkers(essentia, { delay: (task) => (task.kind === 'tonal' ? 0 : 40 - task.index) });
  globalThis.Worker = FakeSectionWorker;
  const messages = [];
  const parallel = await analyzeAudio(audio, sectionWorkerRunner(address, 4), (message) => messages.push(message));

  assert.deepEqual(parallel, sequential);
  assert.deepEqual(messages, sequentialMessages, 'the same progress messages in the same order');
  assert.equal(made.length, 3, 'three section workers beside the page');
  assert.ok(made.every((worker) => worker.address === address && worker.terminated), 'every section worker ended');
  assert.equal(made[0].tasks[0].library, undefined, 'the first section worker compiles the library');
  for (const worker of made.slice(1)) assert.equal(worker.tasks[0].library, compiled, 'the others start with its module');
  const given = made.flatMap((worker) => worker.tasks);
  assert.equal(given.length, 2 * 2 + 3, 'two estimators for each of 2 tempo sections, 3 tonal sections');
  for (const { task, length, transferred } of given) {
    assert.equal(length, task.section.end - task.section.start, `${task.kind} ${task.index}: only its section's samples`);
    assert.ok(transferred, `${task.kind} ${task.index}: samples transferred`);
  }
  assert.ok(audio.length > 0, 'the signal itself stays with the analysis worker');
});

test("with the page's compiled library every section worker starts at once and none compiles", async () => {
  const { FakeSectionWorker, made } = fakeSectionWorkers(essentia);
  globalThis.Worker = FakeSectionWorker;
  const library = { library: 'compiled by the page' };
  const job = analyzeAudio(audio, sectionWorkerRunner(address, 8, library), () => {});
  assert.equal(made.length, 7, 'one worker for each of the 7 tasks');
  for (const worker of made) assert.deepEqual(worker.tasks.map((task) => task.library), [library], 'started at once with the page\'s library');
  await job;
  assert.ok(made.every((worker) => worker.tasks.slice(1).every((task) => task.library === undefined)), 'later tasks need none');
});

test('a failure in one section worker ends every section worker and the job with its text', async () => {
  const cases = [
    { name: 'a failure outside the recorded steps', fail: (worker) => worker.onmessage({ data: { type: 'error', message: 'Empty vector input' } }), message: 'Empty vector input' },
    { name: 'an error event without a text', fail: (worker) => worker.onerror({ message: '', preventDefault() {} }), message: ANALYSIS_START_MESSAGE },
    { name: 'an error event with its text', fail: (worker) => worker.onerror({ message: 'Uncaught RangeError', preventDefault() {} }), message: 'Uncaught RangeError' },
  ];
  for (const { name, fail, message } of cases) {
    const { FakeSectionWorker, made } = fakeSectionWorkers(essentia, { delay: () => 1000 });
    globalThis.Worker = FakeSectionWorker;
    const replies = [];
    const job = runAnalysisJob(audio, sectionWorkerRunner(address, 8), (reply) => replies.push(reply));
    // The last worker starts once the first has handed back the library.
    while (made[2].tasks.length === 0) await new Promise(setImmediate);
    fail(made[2]);
    await job;
    assert.deepEqual(replies.at(-1), { type: 'error', message }, name);
    assert.equal(replies.filter((reply) => reply.type !== 'progress').length, 1, `${name}: one final reply`);
    assert.ok(made.every((worker) => worker.terminated), `${name}: every section worker ended`);
  }
});
