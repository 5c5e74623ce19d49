// The page bridge: window.__BRV_SHELL__.invoke(command, args) reaches the host's commands.
// A JSON argument object travels through the web view's message channel; bytes travel as the
// raw body of a POST to the app's own scheme, since bytes inside a message arrive broken.
// Either way the host answers {"ok": value} or {"error": text}; an error rejects with the
// plain text, not an Error object.
(() => {
  'use strict';
  const RAW_CALL_ADDRESS = 'brv://app/__brv_invoke/';
  const channel = window.webkit.messageHandlers.brvInvoke;

  function unpack(envelope) {
    if (Object.prototype.hasOwnProperty.call(envelope, 'error')) throw envelope.error;
    return envelope.ok;
  }

  async function invoke(command, args) {
    if (args instanceof ArrayBuffer || ArrayBuffer.isView(args)) {
      const response = await fetch(RAW_CALL_ADDRESS + encodeURIComponent(command), { method: 'POST', body: args });
      return unpack(await response.json());
    }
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
