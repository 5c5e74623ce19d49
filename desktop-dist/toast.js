// The one-line message at the bottom of the window. Each call replaces the message and
// restarts the hide timer; the text stays in the element after it is hidden. Every module
// that writes the element goes through here and shares one hide timer, kept in the page
// global `__brvNativeToastTimer`, so an earlier writer's timer never hides a later message.
//
// A message is a text, or a list of parts: texts of the page, and the user's own names
// (`userName`). A name stands in an element of its own that the translation layer leaves
// alone, and each text beside it stays a text node that the layer translates as a whole.

export const TOAST_MS = 5500;

export function userName(name) {
  return { userName: name };
}

// "<name>: <message>", of which only the message is translated.
export function nameAndMessage(name, message) {
  return [userName(name), ': ', message];
}

function nodeOf(document, part) {
  if (typeof part === 'string') return part;
  const name = document.createElement('span');
  name.setAttribute('translate', 'no');
  name.textContent = part.userName;
  return name;
}

// The toast of the given page: its document, its timers and its timer slot.
export function toastOn(page, message) {
  const element = page.document.getElementById('toast');
  if (!element) return;
  if (Array.isArray(message)) element.replaceChildren(...message.map((part) => nodeOf(page.document, part)));
  else element.textContent = message;
  element.classList.add('show');
  page.clearTimeout(page.__brvNativeToastTimer);
  page.__brvNativeToastTimer = page.setTimeout(() => element.classList.remove('show'), TOAST_MS);
}

export function toast(message) {
  toastOn(globalThis, message);
}
