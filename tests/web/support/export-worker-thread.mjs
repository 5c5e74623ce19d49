// Runs the page's export worker file unchanged in a Node worker thread: the thread gets
// the few worker globals the file uses (self, postMessage, onmessage). `now` pins the
// thread's clock for the archive's time stamps.
import { Worker } from 'node:worker_threads';

const workerUrl = new URL('../../../desktop-dist/export-worker.js', import.meta.url).href;

const bootstrap = `
const { parentPort, workerData } = require('node:worker_threads');
if (workerData.now !== undefined) Date.now = () => workerData.now;
globalThis.self = globalThis;
globalThis.postMessage = (message, transfer) => parentPort.postMessage(message, transfer);
import(workerData.url).then(() => parentPort.on('message', (data) => self.onmessage({ data })));
`;

// Sends one request and resolves to every reply in order, up to the final one.
export function runExportWorker(request, { now } = {}) {
  const worker = new Worker(bootstrap, { eval: true, workerData: { url: workerUrl, now } });
  const replies = [];
  return new Promise((resolve, reject) => {
    worker.on('error', reject);
    worker.on('exit', (code) => reject(new Error(`export worker thread ended with code ${code} before its final reply`)));
    worker.on('message', (reply) => {
      replies.push(reply);
      if (reply.type === 'result' || reply.type === 'error') resolve(replies);
    });
    worker.postMessage(request);
  }).finally(() => worker.terminate());
}

// The final reply's bytes, or the worker's error message as a failure.
export async function exportResult(request, options) {
  const replies = await runExportWorker(request, options);
  const last = replies.at(-1);
  if (last.type === 'error') throw new Error(last.message);
  return last.bytes;
}
