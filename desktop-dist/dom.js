// The small DOM helpers that the page modules share: the element lookup by id, and a new
// element with its classes and text.
export const $ = (id) => document.getElementById(id);

export function element(tag, className, text) {
  const node = document.createElement(tag);
  if (className) node.className = className;
  if (text !== undefined) node.textContent = text;
  return node;
}
