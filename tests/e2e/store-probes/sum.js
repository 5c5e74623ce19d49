// ES module probe: loaded from the store by the page and by module-worker.js.
export function sum(...values) {
  return values.reduce((total, value) => total + value, 0);
}
