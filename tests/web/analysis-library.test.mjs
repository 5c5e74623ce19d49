// The page's compiled analysis library: compiled once for all analyses; when it cannot be had,
// the analyses go on without it and the next one tries again.
import assert from 'node:assert/strict';
import { afterEach, test } from 'node:test';

const moduleBytes = new Uint8Array([0x00, 0x61, 0x73, 0x6d, 0x01, 0x00, 0x00, 0x00]);
const originalFetch = globalThis.fetch;
afterEach(() => {
  globalThis.fetch = originalFetch;
});

// A fresh copy of the page module, with nothing compiled yet.
let copies = 0;
const freshLibrary = async () => (await import(`../../desktop-dist/analysis-library.js?copy=${(copies += 1)}`)).analysisLibrary;

// Serves `answers` one per fetch, recording the addresses asked for.
function serve(...answers) {
  const asked = [];
  globalThis.fetch = async (address) => {
    asked.push(address);
    const answer = answers.shift();
    if (answer instanceof Error) throw answer;
    return answer;
  };
  return asked;
}

test('the library is fetched and compiled once, for every analysis of the page', async () => {
  const asked = serve(new Response(moduleBytes));
  const analysisLibrary = await freshLibrary();
  const [first, second] = await Promise.all([analysisLibrary(), analysisLibrary()]);
  const third = await analysisLibrary();
  assert.ok(first instanceof WebAssembly.Module);
  assert.equal(second, first);
  assert.equal(third, first);
  assert.equal(asked.length, 1);
  assert.match(asked[0], /^vendor\/essentia-wasm\.wasm\?v=[0-9a-f]{12}$/);
});

test('without the library the analysis goes on and the next one tries again', async (t) => {
  const failures = [
    { name: 'a failed fetch', answer: new TypeError('Load failed') },
    { name: 'a missing file', answer: new Response('', { status: 404, statusText: 'Not Found' }) },
    { name: 'bytes that do not compile', answer: new Response(new Uint8Array([1, 2, 3])) },
  ];
  for (const { name, answer } of failures) {
    const warn = t.mock.method(console, 'warn', () => {});
    const asked = serve(answer, new Response(moduleBytes));
    const analysisLibrary = await freshLibrary();
    assert.equal(await analysisLibrary(), null, name);
    assert.equal(warn.mock.callCount(), 1, `${name}: said so`);
    assert.ok(warn.mock.calls[0].arguments[0].startsWith('The analysis library is compiled by each analysis instead: '), name);
    assert.ok((await analysisLibrary()) instanceof WebAssembly.Module, `${name}: compiled at the next analysis`);
    assert.equal(asked.length, 2, name);
    warn.mock.restore();
  }
});
