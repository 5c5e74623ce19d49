// The page bridge: window.__BRV_SHELL__.invoke(command, args) reaches the host's commands.
// A JSON argument object travels through the web view's message channel, with an id; the
// host answers later by calling __brvBridgeAnswers with the answers to one or more calls,
// each under its id. Bytes (a typed array, an ArrayBuffer or a Blob) travel as the raw body
// of POSTs to the app's own scheme, since bytes inside a message arrive broken. The bytes go
// in parts of a few MiB, each sent once the host has read the one before: neither the host
// nor, for a Blob, the page then holds more than a part or two at a time, however large the
// export.
// Either way the host answers {"ok": value} or {"error": text}; an error rejects with the
// plain text, not an Error object.
(() => {
  'use strict';
  const RAW_CALL_ADDRESS = 'brv://app/__brv_invoke/';
  const RAW_PART_BYTES = 4 * 1024 * 1024;
  const channel = window.webkit.messageHandlers.brvInvoke;
  const post = channel.postMessage.bind(channel);
  // Calls that wait for their answers, by id. Each id begins with this document's own random
  // part, so an answer meant for another document (an earlier one in this window) never
  // settles a call of this one. The document's own scripts are trusted, and they can learn
  // the part: it keeps documents apart, not scripts of one document.
  const waiting = new Map();
  // getRandomValues, unlike randomUUID, works in any document, not only in secure ones.
  const idPrefix = `${Array.from(crypto.getRandomValues(new Uint32Array(4)), (word) => word.toString(36)).join('-')}:`;
  let callsSent = 0;

  function unpack(envelope) {
    if (Object.prototype.hasOwnProperty.call(envelope, 'error')) throw envelope.error;
    return envelope.ok;
  }

  // Parts of a view are views of it. Parts of a Blob are read one at a time, the next one
  // while the last is sent, and never the whole Blob; a Blob itself as a request body to the
  // app's scheme would take the web process down. A part read from the Blob is let go as
  // soon as its request is sent (the request holds its own copy): transferring it to nothing
  // frees it at once, where the collector might keep every part of a large export.
  function partsOf(args) {
    if (args instanceof Blob) {
      return {
        size: args.size,
        read: (start) => args.slice(start, start + RAW_PART_BYTES).arrayBuffer(),
        sent: (part) => part.transfer?.(0),
      };
    }
    const view = args instanceof ArrayBuffer ? new Uint8Array(args) : new Uint8Array(args.buffer, args.byteOffset, args.byteLength);
    return { size: view.length, read: async (start) => view.subarray(start, start + RAW_PART_BYTES), sent: () => {} };
  }

  // The host answers each part but the last with {"next": true} once it has read it, and
  // the command's answer to the part that is open when the command ends.
  async function invokeWithBytes(command, args) {
    const parts = partsOf(args);
    const call = crypto.randomUUID();
    let reading = parts.read(0);
    for (let part = 0, offset = 0; ; part += 1, offset += RAW_PART_BYTES) {
      const last = offset + RAW_PART_BYTES >= parts.size;
      const address = `${RAW_CALL_ADDRESS}${encodeURIComponent(command)}?call=${call}&part=${part}${last ? '&last' : ''}`;
      const body = await reading;
      if (!last) reading = parts.read(offset + RAW_PART_BYTES);
      const answered = fetch(address, { method: 'POST', body });
      parts.sent(body);
      const envelope = await (await answered).json();
      if (!envelope.next) return unpack(envelope);
    }
  }

  function invokeThroughChannel(command, args) {
    callsSent += 1;
    const id = `${idPrefix}${callsSent}`;
    const message = JSON.stringify({ id, command, args: args === undefined ? {} : args });
    // No answer can come before this script has run to its end.
    post(message);
    return new Promise((resolve, reject) => waiting.set(id, { resolve, reject }));
  }

  // answers: the JSON text [[id, envelope], ...]. An id that no call waits for is ignored.
  function takeAnswers(answers) {
    for (const [id, envelope] of JSON.parse(answers)) {
      const call = waiting.get(id);
      if (!call) continue;
      waiting.delete(id);
      try {
        call.resolve(unpack(envelope));
      } catch (error) {
        call.reject(error);
      }
    }
  }

  async function invoke(command, args) {
    if (args instanceof Blob || args instanceof ArrayBuffer || ArrayBuffer.isView(args)) return invokeWithBytes(command, args);
    return invokeThroughChannel(command, args);
  }

  const fixed = (value) => ({ value, enumerable: false, writable: false, configurable: false });
  Object.defineProperty(window, '__BRV_SHELL__', fixed(Object.freeze({ invoke })));
  Object.defineProperty(window, '__brvBridgeAnswers', fixed(takeAnswers));
})();
