// Runs a classic web worker script in a Node worker thread: `self` is the global scope, the
// script's replies go to the parent as {reply}, the parent's {call} messages reach self.onmessage,
// and an uncaught error ends the thread as a worker's error event would reach the page.
// With workerData.stalledAsyncCompile, an asynchronous WebAssembly compile never settles, as
// in a WebKitGTK worker whose run loop nothing wakes; {countReplies: true} answers
// {repliesSoFar} after every earlier call has been handed to the script.
const { parentPort, workerData } = require('node:worker_threads');
const { readFileSync } = require('node:fs');
const { pathToFileURL } = require('node:url');
const vm = require('node:vm');

if (workerData.stalledAsyncCompile) {
  const never = () => new Promise(() => {});
  Object.assign(WebAssembly, { compile: never, instantiate: never, compileStreaming: never, instantiateStreaming: never });
}

let repliesSoFar = 0;
globalThis.self = globalThis;
self.location = new URL(pathToFileURL(workerData.script));
self.postMessage = (message) => {
  repliesSoFar += 1;
  parentPort.postMessage({ reply: message });
};
vm.runInThisContext(readFileSync(workerData.script, 'utf8'), { filename: workerData.script });

parentPort.on('message', (message) => {
  if (message.countReplies) parentPort.postMessage({ repliesSoFar });
  else self.onmessage({ data: message.call });
});
