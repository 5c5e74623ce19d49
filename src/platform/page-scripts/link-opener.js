// The link opener: a primary click on a link that asks for a new window (target "_blank",
// or Ctrl/Shift held) with a web, mail or phone address is handed to the opener command
// instead of the web view. The page holds no grant for that command, so the host refuses
// it and the click opens nothing.
(() => {
  'use strict';
  const OPENABLE_SCHEMES = ['http:', 'https:', 'mailto:', 'tel:'];

  function nearestLink(event) {
    return event.composedPath().find((node) => node instanceof Element && node.tagName === 'A') || null;
  }

  window.addEventListener('click', (event) => {
    if (event.defaultPrevented || event.button !== 0 || event.metaKey || event.altKey) return;
    const link = nearestLink(event);
    if (!link || !link.href) return;
    if (link.target !== '_blank' && !event.ctrlKey && !event.shiftKey) return;
    const url = new URL(link.href, document.baseURI);
    if (!OPENABLE_SCHEMES.includes(url.protocol)) return;
    event.preventDefault();
    window.__BRV_SHELL__.invoke('opener.open_url', { url: url.href }).catch((text) => {
      console.warn('Link not opened:', text);
    });
  });
})();
