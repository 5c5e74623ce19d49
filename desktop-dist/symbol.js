// An icon: the icon font draws the ligature of the span's text.
import { element } from './dom.js';

export function symbol(name) {
  const span = element('span', 'material-symbols-rounded', name);
  span.setAttribute('aria-hidden', 'true');
  return span;
}
