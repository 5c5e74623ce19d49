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
