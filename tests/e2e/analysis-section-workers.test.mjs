// The page's section workers are made once and serve one analysis after another, and they end
// when the page ends them (as a failed analysis does). A test-only wrapper, made in the page,
// stands in for the section worker's script: it runs the real script and holds a Web Lock for
// as long as the worker lives, so that the page can see which section workers are alive.
import assert from 'node:assert/strict';
import { clickTrackWithChords } from '../web/support/analysis-signals.mjs';
import { forEachEngine } from './harness/engines.mjs';

async function analysesOnKeptSectionWorkers(generatorSource, music) {
  const base = new URL('.', location.href).href;
  const lockPrefix = `brv-section-worker-${crypto.randomUUID()}-`;
  // Relative addresses inside the real script are resolved against the app, not the wrapper.
  const wrapper = (target) => `navigator.locks.request(${JSON.stringify(lockPrefix)} + crypto.randomUUID(), () => new Promise(() => {}));
const realImport = self.importScripts.bind(self);
self.importScripts = (...urls) => realImport(...urls.map((url) => new URL(url, ${JSON.stringify(base)}).href));
importScripts(${JSON.stringify(target)});`;
  const RealWorker = window.Worker;
  let made = 0;
  window.Worker = function (address, options) {
    if (!String(address).startsWith('analyze-section-worker.js')) return new RealWorker(address, options);
    made += 1;
    const source = wrapper(new URL(address, base).href);
    return new RealWorker(URL.createObjectURL(new Blob([source], { type: 'text/javascript' })));
  };
  const alive = async () => (await navigator.locks.query()).held.filter((lock) => lock.name.startsWith(lockPrefix)).length;
  const until = async (test, what) => {
    for (let tries = 0; tries < 600; tries += 1) {
      if (test(await alive())) return;
      await new Promise((resolve) => setTimeout(resolve, 50));
    }
    throw new Error(`${what}: ${await alive()} section workers alive`);
  };
  try {
    const { analyze } = await import('./analysis-clients.js');
    const { endSectionWorkers } = await import('./analysis-section-workers.js');
    const generate = new Function(`return (${generatorSource})`)();
    const first = await analyze(generate(music), () => {});
    const second = await analyze(generate(music), () => {});
    const expected = Math.min(7, Math.max(2, navigator.hardwareConcurrency - 1));
    await until((count) => count === expected, 'after two analyses');
    const afterAnalyses = { made, alive: await alive() };
    endSectionWorkers();
    await until((count) => count === 0, 'after ending the section workers');
    return { expected, afterAnalyses, same: JSON.stringify(first) === JSON.stringify(second), bpm: first.bpm, key: first.key };
  } finally {
    window.Worker = RealWorker;
  }
}

forEachEngine('the section workers are made once, serve every analysis and end when the page ends them', async (page) => {
  await page.goto('index.html');
  const music = { seconds: 45, bpm: 110, tonic: 0, mode: 'Major' };
  const outcome = await page.evaluate(analysesOnKeptSectionWorkers, clickTrackWithChords.toString(), music);
  assert.deepEqual(outcome.afterAnalyses, { made: outcome.expected, alive: outcome.expected }, 'one section worker per core but one, two to seven, made once');
  assert.equal(outcome.same, true, 'the same result from the kept workers');
  assert.deepEqual([outcome.bpm, outcome.key], [110, 'C Major']);
});
