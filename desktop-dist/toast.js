// The one-line message at the bottom of the window. Each call replaces the message and
// restarts the hide timer; the text stays in the element after it is hidden. Every module
// that writes the element goes through here and shares one hide timer, kept in the page
// global `__brvNativeToastTimer`, so an earlier writer's timer never hides a later message.

export const TOAST_MS = 5500;

// The toast of the given page: its document, its timers and its timer slot.
export function toastOn(page, message) {
  const element = page.document.getElementById('toast');
  if (!element) return;
  element.textContent = message;
  element.classList.add('show');
  page.clearTimeout(page.__brvNativeToastTimer);
  page.__brvNativeToastTimer = page.setTimeout(() => element.classList.remove('show'), TOAST_MS);
}

export function toast(message) {
  toastOn(globalThis, message);
}
