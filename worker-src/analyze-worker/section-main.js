// Classic section worker of the analysis worker: loads the analysis library, then answers each
// { task, samples } with { type: "outcome", outcome } or, for a failure that the task does not
// record itself, { type: "error", message }.
import { errorText } from './library.js';
import { runSectionTask } from './tasks.js';

// The library's web build publishes its module on `exports`, which a worker does not have.
self.exports = {};
importScripts('vendor/essentia-wasm.umd.js', 'vendor/essentia.js-core.js');
// The library's module is usable as soon as its script has run.
const essentia = new Essentia(self.exports.EssentiaWASM);

self.onmessage = ({ data: { task, samples } }) => {
  try {
    self.postMessage({ type: 'outcome', outcome: runSectionTask(essentia, task, samples) });
  } catch (error) {
    self.postMessage({ type: 'error', message: errorText(error, essentia) });
  }
};
