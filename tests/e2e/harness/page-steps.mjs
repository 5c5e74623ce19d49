// The common page API with each operation recorded as a step (step-log.mjs), in both engines.
import { step } from './step-log.mjs';

const longest = 60;

function shortSource(fn) {
  if (fn.name) return fn.name;
  const source = String(fn).replace(/\s+/g, ' ');
  return source.length > longest ? `${source.slice(0, longest)}…` : source;
}

const operations = new Map([
  ['goto', (relative) => `goto ${relative}`],
  ['evaluate', (fn) => `evaluate ${shortSource(fn)}`],
  ['click', (selector) => `click ${selector}`],
  ['press', (key) => `press ${key}`],
  ['wheel', (selector, { notches }) => `wheel ${notches} notches over ${selector}`],
  ['setInputFiles', (selector) => `setInputFiles ${selector}`],
  ['screenshot', (file) => `screenshot ${file}`],
  ['consoleErrors', () => 'consoleErrors'],
]);

export function recordedPage(page) {
  return new Proxy(page, {
    get(target, name) {
      const value = Reflect.get(target, name, target);
      const describe = operations.get(name);
      if (describe) return (...args) => step(describe(...args), () => value.apply(target, args));
      // Bound, so that the page's own methods reach its private fields.
      return typeof value === 'function' ? value.bind(target) : value;
    },
  });
}
