// The key cross-check worker's message handling, appended to the compiled estimator (which
// defines createKeyFinderRuntime). Each KeyFinderCall of the page ({funcName, data}) gets exactly
// one KeyFinderReply ({callbackId, finalResponse, data}). A failed call throws, which the page
// sees as the worker's error.
(() => {
  // Compiled synchronously, the runtime is ready once this script has run, and a failure to
  // start throws here, which the page sees as the worker's error. An asynchronous compile
  // would settle in WebKitGTK only when the worker's run loop woke for something else.
  const runtime = createKeyFinderRuntime();
  let session = 0; // the current detection inside the runtime; 0 when there is none
  let nextCallbackId = 1;

  function reply(finalResponse, data) {
    self.postMessage({ callbackId: nextCallbackId++, finalResponse, data });
  }

  function release() {
    if (session) runtime._brv_keyfinder_release(session);
    session = 0;
  }

  function currentSession(funcName) {
    if (!session) throw new Error(`${funcName} called without a detection; call initialize first.`);
    return session;
  }

  function nulTerminatedBytes(pointer) {
    const heap = runtime.HEAPU8;
    let end = pointer;
    while (heap[end] !== 0) end += 1;
    return Array.from(heap.subarray(pointer, end));
  }

  const calls = {
    initialize([sampleRate, channels]) {
      if (!Number.isInteger(sampleRate) || !Number.isInteger(channels)) {
        throw new Error(`initialize expects an integer sample rate and channel count, not ${sampleRate} and ${channels}.`);
      }
      release();
      session = runtime._brv_keyfinder_create(sampleRate, channels);
      if (!session) throw new Error(runtime.UTF8ToString(runtime._brv_keyfinder_format_problem(sampleRate, channels)));
      reply(false, 0);
    },

    feedAudioData([block]) {
      const current = currentSession('feedAudioData');
      if (!(block instanceof Float32Array)) throw new Error('feedAudioData expects one Float32Array block.');
      const chunk = runtime._brv_keyfinder_chunk(current) / Float32Array.BYTES_PER_ELEMENT;
      const capacity = runtime._brv_keyfinder_chunk_capacity();
      for (let start = 0; start < block.length; start += capacity) {
        const piece = block.subarray(start, start + capacity);
        runtime.HEAPF32.set(piece, chunk);
        runtime._brv_keyfinder_feed(current, piece.length);
      }
      reply(false, 0);
    },

    finalDetection() {
      const key = nulTerminatedBytes(runtime._brv_keyfinder_detect(currentSession('finalDetection')));
      reply(true, key);
      release();
    },
  };

  self.onmessage = ({ data: { funcName, data } }) => {
    if (!Object.prototype.hasOwnProperty.call(calls, funcName)) throw new Error(`Unknown call: ${funcName}`);
    calls[funcName](data);
  };
})();
