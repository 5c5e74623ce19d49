// The real analysis worker, loaded by its versioned address, on a generated 60 s track.
import assert from 'node:assert/strict';
import { analysisWorkerFile } from '../../scripts/front-end/analysis-worker.mjs';
import { fileVersion } from '../../scripts/front-end/version-stamps.mjs';
import { clickTrackWithChords } from '../web/support/analysis-signals.mjs';
import { forEachEngine } from './harness/engines.mjs';

// Made in the page, transferred to the worker, answered as a summary of the replies.
async function analyzeInPage(generatorSource, workerAddress, music) {
  const generate = new Function(`return (${generatorSource})`)();
  const audio = generate(music);
  const progress = [];
  const worker = new Worker(workerAddress);
  const reply = await new Promise((resolve, reject) => {
    worker.onmessage = ({ data }) => (data.type === 'progress' ? progress.push(data) : resolve(data));
    worker.onerror = (event) => reject(new Error(`worker error: ${event.message}`));
    worker.postMessage({ audio }, [audio.buffer]);
  });
  worker.terminate();
  if (reply.type !== 'result') return { reply };
  const { result } = reply;
  return {
    transferred: audio.byteLength === 0,
    progress,
    bpm: result.bpm,
    rawBpm: result.rawBpm,
    key: result.key,
    tempoSectionCount: result.tempoSectionCount,
    segments: result.segments,
    tonalKeys: result.tonalSegments.map((segment) => segment.key),
    errors: [...result.tempoErrors, ...result.tonalErrors, ...result.tuningErrors],
    tuningFrequency: result.tuningFrequency,
  };
}

forEachEngine('the analysis worker finds tempo and key of a generated 60 s track', async (page) => {
  await page.goto('index.html');
  const music = { seconds: 60, bpm: 126, tonic: 10, mode: 'Major' };
  const outcome = await page.evaluate(analyzeInPage, clickTrackWithChords.toString(), `analyze-worker.js?v=${fileVersion(analysisWorkerFile)}`, music);
  const label = (section, count) => `Abschnitt ${section}/${count} analysieren`;
  assert.deepEqual(outcome.progress, [
    { type: 'progress', value: 5, label: label(1, 3) },
    { type: 'progress', value: 5 + 25 / 3, label: label(2, 3) },
    { type: 'progress', value: 5 + 50 / 3, label: label(3, 3) },
    ...[35, 50, 65, 80].map((value, index) => ({ type: 'progress', value, label: label(index + 1, 4) })),
  ]);
  assert.equal(outcome.transferred, true, 'the samples were transferred, not copied');
  assert.equal(outcome.bpm, 126, `raw tempo ${outcome.rawBpm}`);
  assert.equal(outcome.key, 'A# Major');
  assert.deepEqual([outcome.tempoSectionCount, outcome.segments], [3, 3]);
  assert.deepEqual(outcome.tonalKeys, ['A# Major', 'A# Major', 'A# Major', 'A# Major']);
  assert.deepEqual(outcome.errors, []);
  assert.ok(Math.abs(1200 * Math.log2(outcome.tuningFrequency / 440)) < 3, `tuning ${outcome.tuningFrequency} Hz`);
});
