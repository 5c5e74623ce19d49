// An icon: the icon font draws the ligature of the span's text.
export function symbol(name) {
  const span = document.createElement('span');
  span.className = 'material-symbols-rounded';
  span.setAttribute('aria-hidden', 'true');
  span.textContent = name;
  return span;
}
