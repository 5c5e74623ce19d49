// Classic worker probe: compiles a WebAssembly module written out by hand here, since the
// store has no content type for .wasm files. The module exports add(i32, i32) -> i32.
const addModule = new Uint8Array([
  0x00, 0x61, 0x73, 0x6d, 0x01, 0x00, 0x00, 0x00, // magic, version 1
  0x01, 0x07, 0x01, 0x60, 0x02, 0x7f, 0x7f, 0x01, 0x7f, // types: (i32, i32) -> i32
  0x03, 0x02, 0x01, 0x00, // functions: one of type 0
  0x07, 0x07, 0x01, 0x03, 0x61, 0x64, 0x64, 0x00, 0x00, // exports: "add" = function 0
  0x0a, 0x09, 0x01, 0x07, 0x00, 0x20, 0x00, 0x20, 0x01, 0x6a, 0x0b, // code: local.get 0, local.get 1, i32.add
]);

// WebKitGTK hands a worker the end of an asynchronous compile only when the worker's run
// loop wakes for something else (a message, a timer); a worker that just waits would wait
// for ever. A short timer keeps it awake until the compile has settled.
const keepAwake = setInterval(() => {}, 10);
WebAssembly.instantiate(addModule)
  .then(({ instance }) => postMessage({ probe: 'wasm-worker', value: instance.exports.add(40, 2) }))
  .finally(() => clearInterval(keepAwake));
