// A classic web worker script, run in a Node worker thread (see classic-worker-thread.cjs).
import { once } from 'node:events';
import { Worker } from 'node:worker_threads';

export function startClassicWorker(script, { stalledAsyncCompile = false } = {}) {
  const thread = new Worker(new URL('./classic-worker-thread.cjs', import.meta.url), { workerData: { script, stalledAsyncCompile } });
  const replies = [];
  const waiting = [];
  const failure = once(thread, 'error').then(([error]) => error);
  failure.then((error) => { for (const { reject } of waiting.splice(0)) reject(error); });
  thread.on('message', (message) => {
    if (!('reply' in message)) return;
    replies.push(message.reply);
    while (waiting.length > 0 && waiting[0].count <= replies.length) waiting.shift().resolve(replies.slice());
  });
  return {
    post(call, transfer = []) { thread.postMessage({ call }, transfer); },
    // Every reply so far, once there are at least `count`; rejects when the worker fails first.
    replies(count) {
      if (replies.length >= count) return Promise.resolve(replies.slice());
      return new Promise((resolve, reject) => waiting.push({ count, resolve, reject }));
    },
    async repliesSoFar() {
      thread.postMessage({ countReplies: true });
      for (;;) {
        const [message] = await once(thread, 'message');
        if ('repliesSoFar' in message) return message.repliesSoFar;
      }
    },
    // The error that ended the worker, as the page's error event would carry it.
    error() { return failure; },
    terminate() { return thread.terminate(); },
  };
}
