// The page bridge: window.__BRV_SHELL__.invoke(command, args) reaches the host's commands.
// A JSON argument object travels through the web view's message channel; bytes travel as the
// raw body of POSTs to the app's own scheme, since bytes inside a message arrive broken. The
// bytes go in parts of a few MiB, each sent once the host has read the one before: the host
// then holds little more than one part at a time, however large the export.
// Either way the host answers {"ok": value} or {"error": text}; an error rejects with the
// plain text, not an Error object.
(() => {
  'use strict';
  const RAW_CALL_ADDRESS = 'brv://app/__brv_invoke/';
  const RAW_PART_BYTES = 4 * 1024 * 1024;
  const channel = window.webkit.messageHandlers.brvInvoke;

  function unpack(envelope) {
    if (Object.prototype.hasOwnProperty.call(envelope, 'error')) throw envelope.error;
    return envelope.ok;
  }

  // The host answers each part but the last with {"next": true} once it has read it, and
  // the command's answer to the part that is open when the command ends.
  async function invokeWithBytes(command, args) {
    const bytes = args instanceof ArrayBuffer ? new Uint8Array(args) : new Uint8Array(args.buffer, args.byteOffset, args.byteLength);
    const call = crypto.randomUUID();
    for (let part = 0, offset = 0; ; part += 1, offset += RAW_PART_BYTES) {
      const last = offset + RAW_PART_BYTES >= bytes.length;
      const address = `${RAW_CALL_ADDRESS}${encodeURIComponent(command)}?call=${call}&part=${part}${last ? '&last' : ''}`;
      const response = await fetch(address, { method: 'POST', body: bytes.subarray(offset, offset + RAW_PART_BYTES) });
      const envelope = await response.json();
      if (!envelope.next) return unpack(envelope);
    }
  }

  async function invoke(command, args) {
    if (args instanceof ArrayBuffer || ArrayBuffer.isView(args)) return invokeWithBytes(command, args);
    const reply = await channel.postMessage(JSON.stringify({ command, args: args === undefined ? {} : args }));
    return unpack(JSON.parse(reply));
  }

  Object.defineProperty(window, '__BRV_SHELL__', {
    value: Object.freeze({ invoke }),
    enumerable: false,
    writable: false,
    configurable: false,
  });
})();
