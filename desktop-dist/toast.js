// The one-line message at the bottom of the window. Each call replaces the message and
// restarts the hide timer; the text stays in the element after it is hidden.
import { $ } from './dom.js';

export const TOAST_MS = 5500;

let hideTimer = 0;

export function toast(message) {
  const element = $('toast');
  element.textContent = message;
  element.classList.add('show');
  clearTimeout(hideTimer);
  hideTimer = setTimeout(() => element.classList.remove('show'), TOAST_MS);
}
