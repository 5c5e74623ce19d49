import assert from 'node:assert/strict';
import { test } from 'node:test';
import { createNativeSave, shellInvoke } from '../../desktop-dist/native-save.js';

// A promise the test settles by hand, to hold a host call open.
function deferred() {
  let resolve;
  let reject;
  const promise = new Promise((res, rej) => {
    resolve = res;
    reject = rej;
  });
  return { promise, resolve, reject };
}

const BLOBS = {
  'blob:brv://app/wav': { ok: true, status: 200, bytes: [82, 73, 70, 70] },
  'blob:brv://app/zip': { ok: true, status: 200, bytes: [80, 75, 3, 4] },
  'blob:brv://app/gone': { ok: false, status: 404, bytes: [] },
};

// A fake page: toast element, blob fetch, timers and console, and a fake host whose answers
// the test chooses per command (a value, an Error to reject with, or a deferred). A toast
// is recorded as its text, with a name that the translation leaves alone in «».
function fakePage({ language = 'de', toastElement = true, answers = {} } = {}) {
  const calls = [];
  const toasts = [];
  const logged = [];
  const timers = { started: [], cleared: [] };
  const element = {
    classes: new Set(),
    classList: { add: (name) => element.classes.add(name), remove: (name) => element.classes.delete(name) },
    set textContent(value) {
      toasts.push(value);
    },
    replaceChildren(...nodes) {
      toasts.push(nodes.map((node) => (typeof node === 'string' ? node : node.translate === 'no' ? `«${node.textContent}»` : node.textContent)).join(''));
    },
  };
  const createElement = () => ({
    textContent: '',
    setAttribute(name, value) {
      this[name] = value;
    },
  });
  const page = {
    brvI18n: language ? { language } : undefined,
    document: { getElementById: (id) => (id === 'toast' && toastElement ? element : null), createElement },
    fetch: async (href) => {
      const blob = BLOBS[href];
      if (!blob) throw new TypeError('Load failed');
      return { ok: blob.ok, status: blob.status, blob: async () => new Blob([new Uint8Array(blob.bytes)]) };
    },
    setTimeout: (fn, ms) => timers.started.push({ fn, ms }),
    clearTimeout: (id) => timers.cleared.push(id),
    console: {
      error: (...args) => logged.push(['error', ...args]),
      warn: (...args) => logged.push(['warn', ...args]),
    },
  };
  const invoke = (command, args) => {
    calls.push({ command, args });
    const answer = answers[command];
    if (answer instanceof Error || typeof answer === 'string') return Promise.reject(answer);
    if (answer?.promise) return answer.promise;
    return Promise.resolve(answer);
  };
  // The calls so far, each Blob argument as the list of its bytes.
  const callsRead = () =>
    Promise.all(calls.map(async ({ command, args }) => ({ command, args: args instanceof Blob ? [...new Uint8Array(await args.arrayBuffer())] : args })));
  return { page, invoke, calls, callsRead, toasts, logged, element, timers };
}

const anchor = (download, href) => ({ download, href });

test('the outcome of a save is told in the page language', async () => {
  const cases = [
    { language: 'de', href: 'blob:brv://app/wav', name: 'Song_C Major_120BPM.wav', chosen: true, toast: 'WAV exportiert: «Song_C Major_120BPM.wav»' },
    { language: 'en', href: 'blob:brv://app/wav', name: 'Song_C Major_120BPM.wav', chosen: true, toast: 'WAV exported: «Song_C Major_120BPM.wav»' },
    { language: 'de', href: 'blob:brv://app/zip', name: 'BRV-Session.zip', chosen: true, toast: 'ZIP exportiert.' },
    { language: 'en', href: 'blob:brv://app/zip', name: 'BRV-Session.zip', chosen: true, toast: 'ZIP exported.' },
    { language: 'de', href: 'blob:brv://app/zip', name: 'BRV-Session.zip', chosen: false, toast: 'Export abgebrochen.' },
    { language: 'en', href: 'blob:brv://app/wav', name: 'a.wav', chosen: false, toast: 'Export canceled.' },
    { language: 'de', href: 'blob:brv://app/gone', name: 'a.wav', chosen: true, toast: 'Export fehlgeschlagen: Exportdaten konnten nicht gelesen werden (404).' },
    { language: 'en', href: 'blob:brv://app/gone', name: 'a.wav', chosen: true, toast: 'Export failed: Could not read export data (404).' },
    { language: 'en', href: 'blob:brv://app/revoked', name: 'a.wav', chosen: true, toast: 'Export failed: Load failed' },
  ];
  for (const c of cases) {
    const fake = fakePage({ language: c.language, answers: { choose_export_path: c.chosen, write_pending_export: null } });
    await createNativeSave(fake.invoke, fake.page).saveDownload(anchor(c.name, c.href));
    assert.deepEqual(fake.toasts, [c.toast], JSON.stringify(c));
  }
});

test('the host texts of the write are German on a German page, and other texts pass unchanged', async () => {
  const cases = [
    ['de', 'No export path selected.', 'Export fehlgeschlagen: Kein Exportpfad ausgewählt.'],
    ['en', 'No export path selected.', 'Export failed: No export path selected.'],
    ['de', 'Expected raw export bytes.', 'Export fehlgeschlagen: Rohe Exportdaten wurden erwartet.'],
    ['de', 'Could not lock export path state.', 'Export fehlgeschlagen: Exportpfad konnte nicht gesperrt werden.'],
    ['de', 'No space left on device (os error 28)', 'Export fehlgeschlagen: No space left on device (os error 28)'],
    ['de', new Error('Kein Zugriff'), 'Export fehlgeschlagen: Kein Zugriff'],
  ];
  for (const [language, failure, toast] of cases) {
    const fake = fakePage({ language, answers: { choose_export_path: true, write_pending_export: failure } });
    await createNativeSave(fake.invoke, fake.page).saveDownload(anchor('a.wav', 'blob:brv://app/wav'));
    assert.deepEqual(fake.toasts, [toast], String(failure));
    assert.equal(fake.logged[0][1], 'Native export failed');
  }
});

test('an upper-case extension is sent lower-cased, while the name keeps its case', async () => {
  const fake = fakePage({ language: 'en', answers: { choose_export_path: true } });
  await createNativeSave(fake.invoke, fake.page).saveDownload(anchor('Take.WAV', 'blob:brv://app/wav'));
  assert.deepEqual(await fake.callsRead(), [
    { command: 'choose_export_path', args: { defaultName: 'Take.WAV', extension: 'wav', language: 'en' } },
    { command: 'write_pending_export', args: [82, 73, 70, 70] },
  ]);
  assert.deepEqual(fake.toasts, ['WAV exported: «Take.WAV»']);
});

test('without brvI18n the texts are English and "en" is sent; a name without a dot is its own extension', async () => {
  const fake = fakePage({ language: null, answers: { choose_export_path: 'Unsupported export extension.' } });
  await createNativeSave(fake.invoke, fake.page).saveDownload(anchor('README', 'blob:brv://app/wav'));
  assert.deepEqual(fake.calls, [{ command: 'choose_export_path', args: { defaultName: 'README', extension: 'readme', language: 'en' } }]);
  assert.deepEqual(fake.toasts, ['Export failed: Unsupported export extension.']);
});

test('saves run one at a time: the second dialog opens only after the first write ended', async () => {
  const firstChoice = deferred();
  const firstWrite = deferred();
  const fake = fakePage({ language: 'de', answers: { choose_export_path: firstChoice, write_pending_export: firstWrite } });
  const save = createNativeSave(fake.invoke, fake.page);
  const first = save.saveDownload(anchor('first.wav', 'blob:brv://app/wav'));
  const second = save.saveDownload(anchor('BRV-Session.zip', 'blob:brv://app/zip'));
  await new Promise((resolve) => setImmediate(resolve));
  assert.deepEqual(fake.calls.map((call) => call.command), ['choose_export_path']);
  firstChoice.resolve(true);
  await new Promise((resolve) => setImmediate(resolve));
  assert.deepEqual(fake.calls.map((call) => call.command), ['choose_export_path', 'write_pending_export']);
  assert.deepEqual(fake.toasts, [], 'no success text before the write has ended');
  firstWrite.resolve(null);
  await Promise.all([first, second]);
  assert.deepEqual((await fake.callsRead()).map((call) => [call.command, call.args.defaultName ?? call.args]), [
    ['choose_export_path', 'first.wav'],
    ['write_pending_export', [82, 73, 70, 70]],
    ['choose_export_path', 'BRV-Session.zip'],
    ['write_pending_export', [80, 75, 3, 4]],
  ]);
  assert.deepEqual(fake.toasts, ['WAV exportiert: «first.wav»', 'ZIP exportiert.']);
});

test('a failed save does not hold up the next one', async () => {
  const fake = fakePage({ language: 'en', answers: { choose_export_path: new Error('dialog broke'), write_pending_export: null } });
  const save = createNativeSave(fake.invoke, fake.page);
  const first = save.saveDownload(anchor('a.wav', 'blob:brv://app/gone'));
  const second = save.saveDownload(anchor('b.wav', 'blob:brv://app/wav'));
  await Promise.all([first, second]);
  assert.deepEqual(fake.toasts, ['Export failed: Could not read export data (404).', 'Export failed: dialog broke']);
});

test('an export from an address the page made is sent from its Blob, also once the address is revoked', async () => {
  const fake = fakePage({ language: 'en', answers: { choose_export_path: true, write_pending_export: null } });
  const made = [];
  const urlApi = {
    createObjectURL: (object) => {
      made.push(object);
      return `blob:brv://app/made-${made.length}`;
    },
    revokeObjectURL: (address) => made.push(`revoked ${address}`),
  };
  const save = createNativeSave(fake.invoke, fake.page);
  save.rememberObjectUrls(urlApi);
  const blob = new Blob([new Uint8Array([1, 2, 3])]);
  const address = urlApi.createObjectURL(blob);
  const saving = save.saveDownload(anchor('made.wav', address));
  urlApi.revokeObjectURL(address);
  await saving;
  assert.equal(fake.calls[1].args, blob, 'the Blob itself goes to the host, unread');
  assert.deepEqual(made, [blob, 'revoked blob:brv://app/made-1']);
  assert.deepEqual(fake.toasts, ['WAV exported: «made.wav»']);

  const afterRevoke = save.saveDownload(anchor('late.wav', address));
  await afterRevoke;
  assert.equal(fake.toasts.at(-1), 'Export failed: Load failed', 'a revoked address is forgotten and read like any other');
});

test('each toast shows for 5.5 s and cancels only the earlier hide timer of this module', async () => {
  const fake = fakePage({ answers: { choose_export_path: false } });
  const save = createNativeSave(fake.invoke, fake.page);
  await save.saveDownload(anchor('a.wav', 'blob:brv://app/wav'));
  await save.saveDownload(anchor('b.wav', 'blob:brv://app/wav'));
  assert.deepEqual(fake.timers.started.map((timer) => timer.ms), [5500, 5500]);
  assert.deepEqual(fake.timers.cleared, [undefined, 1]);
  assert.equal(fake.page.__brvNativeToastTimer, 2);
  assert.ok(fake.element.classes.has('show'));
  fake.timers.started[1].fn();
  assert.ok(!fake.element.classes.has('show'));
});

test('without a toast element the save still runs to its end', async () => {
  const fake = fakePage({ toastElement: false, answers: { choose_export_path: true, write_pending_export: null } });
  await createNativeSave(fake.invoke, fake.page).saveDownload(anchor('a.wav', 'blob:brv://app/wav'));
  assert.deepEqual(fake.calls.map((call) => call.command), ['choose_export_path', 'write_pending_export']);
});

test('only blob downloads are taken over; other clicks keep their own behaviour', async () => {
  const fake = fakePage({ answers: { choose_export_path: false } });
  const originals = [];
  const prototype = {
    click(...args) {
      originals.push({ anchor: this.href, args });
      return 'original';
    },
  };
  createNativeSave(fake.invoke, fake.page).takeOverDownloads(prototype);
  const click = (download, href, ...args) => prototype.click.call({ download, href }, ...args);
  assert.equal(click('', 'blob:brv://app/wav', 1), 'original');
  assert.equal(click('a.wav', 'https://example.org/a.wav'), 'original');
  const taken = click('a.wav', 'blob:brv://app/wav');
  assert.equal(typeof taken.then, 'function', 'a taken-over click answers its save');
  await taken;
  assert.deepEqual(originals, [{ anchor: 'blob:brv://app/wav', args: [1] }, { anchor: 'https://example.org/a.wav', args: [] }]);
  assert.deepEqual(fake.toasts, ['Export abgebrochen.']);
});

test('the update check sends the page language, and a failure is only logged', async () => {
  const failure = 'Update check failed: offline';
  const fake = fakePage({ language: 'de', answers: { check_for_update: failure } });
  createNativeSave(fake.invoke, fake.page).checkForUpdate();
  await new Promise((resolve) => setImmediate(resolve));
  assert.deepEqual(fake.calls, [{ command: 'check_for_update', args: { language: 'de' } }]);
  assert.deepEqual(fake.logged, [['warn', 'Update check failed', failure]]);
  assert.deepEqual(fake.toasts, []);
});

test('the bridge counts only when it offers an invoke function', () => {
  const invoke = () => {};
  assert.equal(shellInvoke({ __BRV_SHELL__: { invoke } }), invoke);
  assert.equal(shellInvoke({ __BRV_SHELL__: {} }), null);
  assert.equal(shellInvoke({}), null);
});
