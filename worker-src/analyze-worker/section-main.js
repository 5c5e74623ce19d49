// Classic section worker, one of the page's. Its first message carries the analysis library's
// compiled WebAssembly module (`library`, null when the page could not compile it: the worker
// then compiles it itself). Every later message brings a `port` of one analysis; each
// { task, samples } that arrives on it is answered there with { type: "outcome", outcome } or,
// for a failure that the task does not record itself, { type: "error", message }. The library
// is loaded at the first task and kept for every later one.
import { errorText } from './library.js';
import { runSectionTask } from './tasks.js';

// Workers that share one compiled module share its machine code too: in WebKitGTK each worker
// compiling its own copy made several workers far slower than one while the code warmed up.
function loadLibrary(shared) {
  self.Module = {
    instantiateWasm(imports, receiveInstance) {
      // getBinary is the library's own reader of the module embedded in its script.
      const library = shared ?? new WebAssembly.Module(self.getBinary());
      const instance = new WebAssembly.Instance(library, imports);
      receiveInstance(instance, library);
      return instance.exports;
    },
  };
  // The library's web build publishes its module on `exports`, which a worker does not have.
  self.exports = {};
  importScripts('vendor/essentia-wasm.umd.js', 'vendor/essentia.js-core.js');
  // The library's module is usable as soon as its script has run.
  return new Essentia(self.exports.EssentiaWASM);
}

let library = null;
let essentia;

function answer(port, { task, samples }) {
  try {
    essentia ??= loadLibrary(library);
    port.postMessage({ type: 'outcome', outcome: runSectionTask(essentia, task, samples) });
  } catch (error) {
    port.postMessage({ type: 'error', message: errorText(error, essentia) });
  }
}

self.onmessage = ({ data }) => {
  if (data?.port) data.port.onmessage = (event) => answer(data.port, event.data);
  else library = data?.library ?? null;
};
