// Test builds only: records console errors and warnings, uncaught errors, failed resource
// loads and unhandled rejections in window.__brvConsole, so a WebDriver session (which
// cannot read the console) can check that a page ran cleanly.
(() => {
  'use strict';
  const records = [];
  Object.defineProperty(window, '__brvConsole', { value: records });

  for (const level of ['error', 'warn']) {
    const original = console[level];
    console[level] = function (...args) {
      records.push({ level, text: args.map(String).join(' ') });
      return original.apply(this, args);
    };
  }
  window.addEventListener(
    'error',
    (event) => {
      const source = event.target;
      const text = source && source !== window
        ? `Failed to load ${source.src || source.href || source.tagName}`
        : event.message || String(event.error);
      records.push({ level: 'error', text });
    },
    true,
  );
  window.addEventListener('unhandledrejection', (event) => {
    records.push({ level: 'error', text: `Unhandled rejection: ${String(event.reason)}` });
  });
})();
