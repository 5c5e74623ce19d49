// The analysis job on the page's section workers: tasks handed out side by side over one port
// to each, the result gathered in section order, the ports closed with the job. The ports here
// lead to stand-ins that run the real section tasks with the real library in node and answer
// out of order.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { ANALYSIS_START_MESSAGE } from '../../desktop-dist/analysis-clients.js';
import { sectionWorkerCount } from '../../desktop-dist/analysis-section-workers.js';
import { analyzeAudio, runAnalysisJob } from '../../worker-src/analyze-worker/job.js';
import { sectionWorkerRunner } from '../../worker-src/analyze-worker/section-workers.js';
import { clickTrackWithChords } from './support/analysis-signals.mjs';
import { loadEssentia } from './support/essentia-node.mjs';
import { fakeSectionPorts, inlineRunner } from './support/section-tasks.mjs';

const essentia = loadEssentia();
const audio = clickTrackWithChords({ seconds: 45, bpm: 124, tonic: 4, mode: 'Minor' });

test('section workers: one core is left to the page, two to seven workers', () => {
  const cases = [
    [16, 7],
    [8, 7],
    [4, 3],
    [3, 2],
    [2, 2],
    [1, 2],
    [undefined, 2],
  ];
  for (const [cores, count] of cases) assert.equal(sectionWorkerCount(cores), count, `${cores} cores`);
});

test('tasks finishing out of order give the sequential result and progress, on section samples only', async () => {
  const sequentialMessages = [];
  const sequential = await analyzeAudio(audio, inlineRunner(essentia), (message) => sequentialMessages.push(message));

  // Later tasks answer sooner, so that every outcome arrives out of order.
  const ports = fakeSectionPorts(essentia, 3, (task) => (task.kind === 'tonal' ? 0 : 40 - task.index));
  const messages = [];
  const parallel = await analyzeAudio(audio, sectionWorkerRunner(ports), (message) => messages.push(message));

  assert.deepEqual(parallel, sequential);
  assert.deepEqual(messages, sequentialMessages, 'the same progress messages in the same order');
  assert.ok(ports.every((port) => port.tasks.length > 0 && port.closed), 'every section worker had tasks, every port closed');
  const given = ports.flatMap((port) => port.tasks);
  assert.equal(given.length, 2 * 2 + 3, 'two estimators for each of 2 tempo sections, 3 tonal sections');
  for (const { task, length, transferred } of given) {
    assert.equal(length, task.section.end - task.section.start, `${task.kind} ${task.index}: only its section's samples`);
    assert.ok(transferred, `${task.kind} ${task.index}: samples transferred`);
  }
  assert.ok(audio.length > 0, 'the signal itself stays with the analysis worker');
});

test('no more section workers are given tasks than there are tasks', async () => {
  const ports = fakeSectionPorts(essentia, 7);
  const short = clickTrackWithChords({ seconds: 20, bpm: 124, tonic: 4, mode: 'Minor' });
  await analyzeAudio(short, sectionWorkerRunner(ports), () => {});
  // 20 s: one tempo section with two estimators, two tonal sections.
  assert.deepEqual(ports.map((port) => port.tasks.length), [1, 1, 1, 1, 0, 0, 0]);
  assert.ok(ports.every((port) => port.closed), 'every port closed, also the unused ones');
});

test('a failure in one section task, or no section worker at all, ends the job with its text', async () => {
  const cases = [
    { name: 'a failure outside the recorded steps', ports: fakeSectionPorts(essentia, 7, () => 1000), message: 'Empty vector input' },
    { name: 'no port to a section worker', ports: [], message: ANALYSIS_START_MESSAGE },
  ];
  for (const { name, ports, message } of cases) {
    const replies = [];
    const job = runAnalysisJob(audio, sectionWorkerRunner(ports), (reply) => replies.push(reply));
    if (ports.length) {
      while (ports[2].tasks.length === 0) await new Promise(setImmediate);
      ports[2].onmessage({ data: { type: 'error', message } });
    }
    await job;
    assert.deepEqual(replies.at(-1), { type: 'error', message }, name);
    assert.equal(replies.filter((reply) => reply.type !== 'progress').length, 1, `${name}: one final reply`);
    assert.ok(ports.every((port) => port.closed), `${name}: every port closed`);
  }
});
