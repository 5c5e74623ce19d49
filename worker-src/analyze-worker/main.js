// Classic worker for one analysis: loads the analysis library, then answers the one
// AnalysisRequest ({ audio }) with progress messages and a result or error reply.
import { runAnalysisJob } from './job.js';

// The library's web build publishes its module on `exports`, which a worker does not have.
self.exports = {};
importScripts('vendor/essentia-wasm.umd.js', 'vendor/essentia.js-core.js');
// The library's module is usable as soon as its script has run.
const ready = Promise.resolve(new Essentia(self.exports.EssentiaWASM));

self.onmessage = async (event) => {
  const essentia = await ready;
  runAnalysisJob(essentia, event.data?.audio, (message) => self.postMessage(message));
};
