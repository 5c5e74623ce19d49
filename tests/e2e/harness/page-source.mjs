// Both engines run a test's page function from its source text, so a function
// behaves the same in each: it may be async, takes JSON arguments and answers JSON.

export function callExpression(fn, args) {
  if (typeof fn !== 'function') throw new TypeError('evaluate needs a function');
  return `(${fn.toString()})(...${JSON.stringify(args)})`;
}
