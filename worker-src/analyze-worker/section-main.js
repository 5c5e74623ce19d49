// Classic section worker of the analysis worker. Its first message may carry the analysis
// library's compiled WebAssembly module (`library`); the worker loads the library with it, or
// compiles the module itself and answers { type: "library", library } first, so that the other
// section workers can share it. Each { task, samples, givenUp } is answered as
// answerSectionTask says; after a trap the worker closes, since its library instance can no
// longer be trusted.
import { libraryOptions } from './library-start.js';
import { answerSectionTask } from './tasks.js';

// Workers that share one compiled module share its machine code too: in WebKitGTK each worker
// compiling its own copy made several workers far slower than one while the code warmed up.
function loadLibrary(shared) {
  let library;
  self.Module = libraryOptions(shared, (module) => (library = module));
  // The library's web build publishes its module on `exports`, which a worker does not have.
  self.exports = {};
  importScripts('vendor/essentia-wasm.umd.js', 'vendor/essentia.js-core.js');
  // The library's module is usable as soon as its script has run.
  return { essentia: new Essentia(self.exports.EssentiaWASM), library };
}

let essentia;

function instance(library) {
  if (!essentia) {
    const loaded = loadLibrary(library);
    essentia = loaded.essentia;
    if (!library) self.postMessage({ type: 'library', library: loaded.library });
  }
  return essentia;
}

self.onmessage = ({ data: { library, task, samples, givenUp } }) => {
  const answer = answerSectionTask(() => instance(library), task, samples, givenUp);
  self.postMessage(answer);
  if (answer.type === 'trap') self.close();
};
