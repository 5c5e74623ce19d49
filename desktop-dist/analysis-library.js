// The analysis library's WebAssembly module, compiled once per page and handed to every
// analysis worker with its request. The engine keeps the machine code that it optimises while
// one track is analysed with the module, so the next track starts with fast code instead of
// compiling the library anew and warming it up again (in WebKitGTK that warm-up is about half
// the analysis time of a short track).
const LIBRARY_MODULE = 'vendor/essentia-wasm.wasm?v=4cea650a19ac';

let compiling = null;

async function compileLibrary() {
  const response = await fetch(LIBRARY_MODULE);
  if (!response.ok) throw new Error(`${LIBRARY_MODULE}: ${response.status} ${response.statusText}`);
  return WebAssembly.compile(await response.arrayBuffer());
}

// Resolves with the compiled module, or with null when it could not be had: the analysis worker
// then compiles the library from its own script, only more slowly. A failure is tried again
// at the next call.
export function analysisLibrary() {
  compiling ??= compileLibrary().catch((error) => {
    console.warn(`The analysis library is compiled by each analysis instead: ${error?.message ?? error}`);
    compiling = null;
    return null;
  });
  return compiling;
}
