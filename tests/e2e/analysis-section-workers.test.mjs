// Terminating the analysis worker ends its section workers too, also when they run the page's
// compiled library. Test-only wrappers, made in the page, stand in for the two worker scripts:
// each runs the real script and gives every section worker a Web Lock that it holds for as long
// as it lives, so that the page can see which section workers are alive. The product's scripts
// are run unchanged.
import assert from 'node:assert/strict';
import { analysisWorkerFile } from '../../scripts/front-end/analysis-worker.mjs';
import { fileVersion } from '../../scripts/front-end/version-stamps.mjs';
import { clickTrackWithChords } from '../web/support/analysis-signals.mjs';
import { forEachEngine } from './harness/engines.mjs';

async function sectionWorkersAroundTermination(generatorSource, workerAddress, music) {
  const base = new URL('.', location.href).href;
  const lockPrefix = `brv-section-worker-${crypto.randomUUID()}-`;
  const scriptUrl = (source) => URL.createObjectURL(new Blob([source], { type: 'text/javascript' }));
  // Relative addresses inside the real scripts are resolved against the app, not the wrapper.
  const resolveImports = `const realImport = self.importScripts.bind(self);
self.importScripts = (...urls) => realImport(...urls.map((url) => new URL(url, ${JSON.stringify(base)}).href));`;
  const sectionPrefix = `navigator.locks.request(${JSON.stringify(lockPrefix)} + crypto.randomUUID(), () => new Promise(() => {}));
${resolveImports}
`;
  const analysisWrapper = `${resolveImports}
const RealWorker = self.Worker;
self.Worker = function (address) {
  const target = new URL(address, ${JSON.stringify(base)}).href;
  const source = ${JSON.stringify(sectionPrefix)} + 'importScripts(' + JSON.stringify(target) + ');';
  return new RealWorker(URL.createObjectURL(new Blob([source], { type: 'text/javascript' })));
};
importScripts(${JSON.stringify(workerAddress)});`;

  const alive = async () => (await navigator.locks.query()).held.filter((lock) => lock.name.startsWith(lockPrefix)).length;
  const until = async (test, what) => {
    for (let tries = 0; tries < 600; tries += 1) {
      if (test(await alive())) return;
      await new Promise((resolve) => setTimeout(resolve, 50));
    }
    throw new Error(`${what}: ${await alive()} section workers alive`);
  };
  const audio = new Function(`return (${generatorSource})`)()(music);
  const worker = new Worker(scriptUrl(analysisWrapper));
  const replies = [];
  const failure = new Promise((resolve) => {
    worker.onerror = (event) => resolve(`worker error: ${event.message}`);
    worker.onmessage = ({ data }) => {
      replies.push(data);
      if (data.type === 'error') resolve(`error reply: ${data.message}`);
    };
  });
  // The request as the page sends it, with the page's compiled library.
  const { analysisLibrary } = await import('./analysis-library.js');
  const library = await analysisLibrary();
  worker.postMessage({ audio, library }, [audio.buffer]);
  // 4 tempo sections with two estimators each and 8 tonal sections: 16 tasks.
  const expected = Math.min(7, Math.max(2, navigator.hardwareConcurrency - 1));
  await Promise.race([until((count) => count === expected, 'waiting for the section workers'), failure.then((text) => Promise.reject(new Error(text)))]);
  const running = await alive();
  const finished = replies.some((reply) => reply.type !== 'progress');
  worker.terminate();
  await until((count) => count === 0, 'after terminating the analysis worker');
  return { expected, running, finished, progress: replies.length, compiled: library instanceof WebAssembly.Module };
}

forEachEngine('terminating the analysis worker ends every section worker', async (page) => {
  await page.goto('index.html');
  const music = { seconds: 120, bpm: 110, tonic: 0, mode: 'Major' };
  const outcome = await page.evaluate(
    sectionWorkersAroundTermination,
    clickTrackWithChords.toString(),
    `analyze-worker.js?v=${fileVersion(analysisWorkerFile)}`,
    music,
  );
  assert.equal(outcome.running, outcome.expected, 'one section worker per core but one, two to seven');
  assert.equal(outcome.finished, false, 'the analysis was still running when it was terminated');
  assert.ok(outcome.progress > 0, 'the analysis had started');
  assert.equal(outcome.compiled, true, 'the page compiled the analysis library');
});
