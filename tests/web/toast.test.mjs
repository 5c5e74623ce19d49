// The toast: one message, shown for 5.5 s after the latest call, whoever wrote before.
import assert from 'node:assert/strict';
import { mock, test } from 'node:test';

test('each message replaces the one before and stays 5.5 s from its own call', async () => {
  const classes = new Set();
  const element = { textContent: '', classList: { add: (name) => classes.add(name), remove: (name) => classes.delete(name) } };
  globalThis.document = { getElementById: (id) => (id === 'toast' ? element : null) };
  mock.timers.enable({ apis: ['setTimeout'] });
  try {
    const { TOAST_MS, toast } = await import('../../desktop-dist/toast.js');
    toast('WAV exportiert. Bereit für deine DAW.');
    mock.timers.tick(3000);
    toast('Export abgebrochen.');
    mock.timers.tick(TOAST_MS - 1);
    assert.deepEqual([element.textContent, classes.has('show')], ['Export abgebrochen.', true]);
    mock.timers.tick(1);
    assert.deepEqual([element.textContent, classes.has('show')], ['Export abgebrochen.', false]);
    assert.equal(TOAST_MS, 5500);
  } finally {
    mock.timers.reset();
    delete globalThis.document;
  }
});

// The translation layer leaves an element marked translate="no" alone and translates each
// text node as a whole: so the name keeps its words, and the message beside it is a text
// node of its own.
test('a message in parts: the user\'s name in an element of its own, each text a node of its own', async () => {
  const element = { children: null, classList: { add() {}, remove() {} }, replaceChildren: (...nodes) => (element.children = nodes) };
  globalThis.document = {
    getElementById: (id) => (id === 'toast' ? element : null),
    createElement: (tag) => ({ tag, attributes: {}, setAttribute(name, value) { this.attributes[name] = value; } }),
  };
  mock.timers.enable({ apis: ['setTimeout'] });
  try {
    const { nameAndMessage, toast } = await import('../../desktop-dist/toast.js');
    toast(nameAndMessage('Loop für Mia · Take.wav', 'Maximal 20 Minuten pro Track.'));
    const shown = element.children.map((node) => (typeof node === 'string' ? node : { tag: node.tag, ...node.attributes, text: node.textContent }));
    assert.deepEqual(shown, [{ tag: 'span', translate: 'no', text: 'Loop für Mia · Take.wav' }, ': ', 'Maximal 20 Minuten pro Track.']);
  } finally {
    mock.timers.reset();
    delete globalThis.document;
  }
});
