// The one-line message at the bottom of the window. Each call replaces the message and
// restarts the hide timer; the text stays in the element after it is hidden. Every module
// that writes the element shares one hide timer, kept in the page global that the save
// bridge uses too, so an earlier writer's timer never hides a later message early.
import { $ } from './dom.js';

export const TOAST_MS = 5500;

export function toast(message) {
  const element = $('toast');
  element.textContent = message;
  element.classList.add('show');
  clearTimeout(globalThis.__brvNativeToastTimer);
  globalThis.__brvNativeToastTimer = setTimeout(() => element.classList.remove('show'), TOAST_MS);
}
