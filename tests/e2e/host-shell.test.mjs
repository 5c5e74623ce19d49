// The desktop host as a shell: its window, its store, its page bridge, its link handling
// and how its process ends. Checks that hold for any browser also run in Chromium.
import assert from 'node:assert/strict';
import { createHash } from 'node:crypto';
import { readFile } from 'node:fs/promises';
import path from 'node:path';
import { before, describe, test } from 'node:test';
import { pollUntil } from './harness/bounded.mjs';
import { closeEngines, forEachEngine, selectedEngines } from './harness/engines.mjs';
import { hostEnvironment } from './harness/host-environment.mjs';
import { withOwnHost } from './harness/host-process.mjs';
import { frontEndDir, probePage, probesDir, probesPrefix, viewport } from './harness/locations.mjs';
import { sendDeleteWindow } from './harness/x11-delete-window.mjs';
import { sizeHintsOf, windowsOf } from './harness/x11-windows.mjs';

const hostOnly = { engines: ['host'] };

async function fileDigest(file) {
  const bytes = await readFile(file);
  return { length: bytes.length, sha256: createHash('sha256').update(bytes).digest('hex') };
}

forEachEngine('WebKitWebDriver reaches the host by its application name and version', async (page) => {
  const { browserName, browserVersion } = page.session.capabilities;
  // WebKit writes the version without a zero micro number: 1.1.0 reads "1.1".
  assert.deepEqual({ browserName, browserVersion }, { browserName: 'Brelvane', browserVersion: '1.1' });
}, hostOnly);

forEachEngine('the window "Brelvane" opens at 1440 × 840 and its size hints forbid shrinking below', async (page) => {
  await page.goto(probePage);
  const windows = (await windowsOf(page.hostPid)).filter((window) => window.mapState === 'IsViewable');
  assert.deepEqual(
    windows.map(({ title, width, height }) => ({ title, width, height })),
    [{ title: 'Brelvane', ...viewport }],
  );
  assert.deepEqual(await sizeHintsOf(windows[0].id), { minimum: viewport, maximum: null });
  const { width, height } = await page.session.windowRect();
  assert.deepEqual({ width, height }, viewport);
  assert.deepEqual(await page.evaluate(() => ({ width: window.innerWidth, height: window.innerHeight })), viewport);
}, hostOnly);

// The driver asks the window for a size; the size hints let it grow but never shrink below 1440 × 840.
const resizeRequests = [
  { asked: { width: 1000, height: 600 }, got: viewport },
  { asked: { width: 1600, height: 900 }, got: { width: 1600, height: 900 } },
  { asked: { width: 1200, height: 700 }, got: viewport },
];

forEachEngine('the window grows on request but never shrinks below 1440 × 840', async (page) => {
  for (const { asked, got } of resizeRequests) {
    await page.session.setWindowRect(asked);
    const { width, height } = await page.session.windowRect();
    assert.deepEqual({ width, height }, got, `asked for ${asked.width} × ${asked.height}`);
  }
}, hostOnly);

const storedFiles = [
  { path: 'index.html', file: path.join(frontEndDir, 'index.html'), type: 'text/html' },
  { path: `${probesPrefix}sum.js`, file: path.join(probesDir, 'sum.js'), type: 'text/javascript' },
  { path: 'vendor/FFLATE-LICENSE.txt', file: path.join(frontEndDir, 'vendor/FFLATE-LICENSE.txt'), type: 'text/plain' },
  // A path that names no file, and a folder, are answered with the page.
  { path: 'no/such/page', file: path.join(frontEndDir, 'index.html'), type: 'text/html' },
  { path: 'vendor/', file: path.join(frontEndDir, 'index.html'), type: 'text/html' },
];

forEachEngine('the app root serves index.html and the stored files byte for byte', async (page) => {
  await page.goto('index.html');
  assert.equal(await page.evaluate(() => location.href), page.url('index.html'));
  for (const stored of storedFiles) {
    const served = await page.evaluate(async (relative) => {
      const response = await fetch(relative);
      const bytes = new Uint8Array(await response.arrayBuffer());
      const digest = new Uint8Array(await crypto.subtle.digest('SHA-256', bytes));
      return {
        type: (response.headers.get('content-type') ?? '').split(';')[0],
        length: bytes.length,
        sha256: [...digest].map((byte) => byte.toString(16).padStart(2, '0')).join(''),
      };
    }, stored.path);
    assert.deepEqual(served, { type: stored.type, ...(await fileDigest(stored.file)) }, stored.path);
  }
});

forEachEngine('an ES module, a module worker and a classic worker running WebAssembly load from the store', async (page) => {
  await page.goto(probePage);
  // The probes sit beside the probe page.
  const outcomes = await page.evaluate(async () => {
    const probe = (name) => new URL(name, location.href).href;
    const bounded = (promise, what) =>
      Promise.race([promise, new Promise((_, reject) => setTimeout(() => reject(new Error(`${what}: nothing within 10 s`)), 10_000))]);
    const fromWorker = (name, options) =>
      bounded(
        new Promise((resolve, reject) => {
          const worker = new Worker(probe(name), options);
          worker.onmessage = (event) => {
            worker.terminate();
            resolve(event.data);
          };
          worker.onerror = (event) => reject(new Error(`${name} failed: ${event.message}`));
        }),
        name,
      );
    const runs = {
      module: import(probe('sum.js')).then(({ sum }) => sum(20, 22)),
      moduleWorker: fromWorker('module-worker.js', { type: 'module' }),
      wasmWorker: fromWorker('wasm-worker.js'),
    };
    const settled = await Promise.allSettled(Object.values(runs));
    return Object.fromEntries(
      Object.keys(runs).map((name, index) => {
        const { status, value, reason } = settled[index];
        return [name, status === 'fulfilled' ? value : `failed: ${reason}`];
      }),
    );
  });
  assert.deepEqual(outcomes, {
    module: 42,
    moduleWorker: { probe: 'module-worker', value: 6 },
    wasmWorker: { probe: 'wasm-worker', value: 42 },
  });
  assert.deepEqual(await page.consoleErrors(), []);
});

// Runs one bridge call in the page and answers its outcome as data.
function invokeInPage(page, command, args) {
  return page.evaluate(async (name, value) => {
    try {
      return { answer: await window.__BRV_SHELL__.invoke(name, value) };
    } catch (error) {
      return { rejection: error, type: typeof error };
    }
  }, command, args);
}

forEachEngine('the bridge answers a JSON call and rejects with the plain text', async (page) => {
  await page.goto(probePage);
  const argument = { text: 'Grüße ☃', count: 3, nested: { list: [1, 'two', null], flag: false } };
  assert.deepEqual(await invokeInPage(page, 'automation_echo', argument), { answer: argument });
  assert.deepEqual(await invokeInPage(page, 'automation_fail', { text: 'Datei fehlt: Grüße.wav' }), {
    rejection: 'Datei fehlt: Grüße.wav',
    type: 'string',
  });
}, hostOnly);

const rawBodies = [
  { name: 'a small ArrayBuffer', length: 1_000, view: 'buffer' },
  { name: 'a Uint8Array view into a larger buffer', length: 4_096, view: 'offset' },
  { name: 'a 50 MiB Uint8Array', length: 50 * 1024 * 1024, view: 'whole' },
  // Bytes travel in parts of 4 MiB: an empty body, and a view whose parts end one byte short of its end.
  { name: 'an empty Uint8Array', length: 0, view: 'whole' },
  { name: 'a view of two parts and one byte', length: 8 * 1024 * 1024 + 1, view: 'offset' },
];

forEachEngine('the bridge receives raw bodies intact', async (page) => {
  await page.goto(probePage);
  for (const body of rawBodies) {
    const { sent, answered } = await page.evaluate(async ({ length, view }) => {
      const backing = new Uint8Array(length + 16);
      for (let index = 0; index < backing.length; index += 1) backing[index] = Math.imul(index, 2654435761) >>> 24;
      const bytes = view === 'offset' ? backing.subarray(7, 7 + length) : backing.subarray(0, length).slice();
      const digest = new Uint8Array(await crypto.subtle.digest('SHA-256', bytes));
      const sha256 = [...digest].map((byte) => byte.toString(16).padStart(2, '0')).join('');
      const argument = view === 'buffer' ? bytes.buffer : bytes;
      return { sent: { length, sha256 }, answered: await window.__BRV_SHELL__.invoke('automation_digest', argument) };
    }, body);
    assert.deepEqual(answered, sent, body.name);
  }
}, hostOnly);

const refusals = [
  { command: 'window.set_title', text: 'Command window.set_title not allowed by ACL' },
  { command: 'opener.open_url', text: 'Command opener.open_url not allowed by ACL' },
  { command: 'no_such_command', text: 'Command no_such_command not found' },
  // Names are compared exactly: another case or a trailing blank is another command.
  { command: 'Automation_echo', text: 'Command Automation_echo not found' },
  { command: 'automation_echo ', text: 'Command automation_echo  not found' },
];

forEachEngine('shell commands are refused by the ACL and unknown ones are not found', async (page) => {
  await page.goto(probePage);
  for (const { command, text } of refusals) {
    assert.deepEqual(await invokeInPage(page, command, { title: 'probe', url: 'https://example.com/' }), { rejection: text, type: 'string' }, command);
  }
}, hostOnly);

// Nesting that deep once overran the host's stack while it copied the arguments; the host
// refuses it while parsing, whatever the command, and goes on answering. The page's own
// JSON cannot write 100,000 levels, so those messages go into the channel directly (their
// refusals go to an id that no call waits for); the bridge's own calls nest as deep as the
// page's JSON goes, far past the host's bound, and are refused with the host's text.
const deeplyNestedCommands = ['automation_echo', 'check_for_update', 'no_such_command', 'window.set_title'];

forEachEngine('a message nested 100,000 levels deep is refused and the next call is answered', async (page) => {
  await page.goto(probePage);
  const replies = await page.evaluate(async (commands) => {
    const nests = { objects: ['{"a":', '}'], arrays: ['[', ']'] };
    const nested = ([open, close], levels) => `${open.repeat(levels)}1${close.repeat(levels)}`;
    const replies = {};
    for (const command of commands) {
      for (const [kind, nest] of Object.entries(nests)) {
        const text = `{"id":"posted","command":${JSON.stringify(command)},"args":${nested(nest, 100_000)}}`;
        window.webkit.messageHandlers.brvInvoke.postMessage(text);
        const args = JSON.parse(nested(nest, 1_000));
        replies[`${command} ${kind}`] = await window.__BRV_SHELL__.invoke(command, args).then((ok) => ({ ok }), (error) => ({ error }));
      }
    }
    replies.next = await window.__BRV_SHELL__.invoke('automation_echo', { still: 'here' });
    return replies;
  }, deeplyNestedCommands);
  const refused = { error: 'malformed bridge call: nested deeper than 256 levels' };
  const expected = Object.fromEntries(deeplyNestedCommands.flatMap((command) => [[`${command} objects`, refused], [`${command} arrays`, refused]]));
  assert.deepEqual(replies, { ...expected, next: { still: 'here' } });
}, hostOnly);

// The host answers by calling the bridge's answer function with [[id, envelope], ...]. No
// script can replace that function, an id that no call waits for is ignored, and a message
// that a script posts itself, past the bridge, settles none of the bridge's calls, whatever
// id it guesses.
forEachEngine('the bridge\'s answers reach only its own waiting calls', async (page) => {
  await page.goto(probePage);
  const seen = await page.evaluate(async () => {
    const takeAnswers = window.__brvBridgeAnswers;
    // Refused silently or with a TypeError, as the script's mode has it.
    for (const replace of [() => (window.__brvBridgeAnswers = () => {}), () => delete window.__brvBridgeAnswers]) {
      try {
        replace();
      } catch {}
    }
    const { writable, configurable } = Object.getOwnPropertyDescriptor(window, '__brvBridgeAnswers');
    window.__brvBridgeAnswers(JSON.stringify([['no-such-call:1', { ok: 'forged' }]]));
    // Posted before the bridge's own call, so their answers come first: ids a simple count
    // would give, and one without an id.
    const post = (message) => window.webkit.messageHandlers.brvInvoke.postMessage(JSON.stringify(message));
    for (let guess = 0; guess <= 20; guess += 1) post({ id: String(guess), command: 'automation_echo', args: { forged: guess } });
    post({ command: 'automation_echo', args: { without: 'id' } });
    const waiting = window.__BRV_SHELL__.invoke('automation_echo', { own: 'answer' });
    return { kept: window.__brvBridgeAnswers === takeAnswers, writable, configurable, answer: await waiting };
  });
  assert.deepEqual(seen, { kept: true, writable: false, configurable: false, answer: { own: 'answer' } });
}, hostOnly);

forEachEngine('a link with target _blank opens nothing and the page stays', async (page) => {
  await page.goto(probePage);
  const handles = await page.session.windowHandles();
  await page.evaluate(() => {
    const link = Object.assign(document.createElement('a'), {
      id: 'probe-link',
      href: 'https://example.com/',
      target: '_blank',
      textContent: 'example.com',
    });
    window.addEventListener('click', (event) => (window.probeLinkClick = event), true);
    window.probeMarker = 'page kept';
    document.body.prepend(link);
  });
  await page.click('#probe-link');
  // The link opener reports the refused opener command; once it has, the click has run its course.
  await pollUntil(
    () => page.evaluate(() => window.__brvConsole.some((record) => record.text.includes('Command opener.open_url not allowed by ACL'))),
    { timeoutMs: 10_000, what: 'the refusal of the link opener' },
  );
  const after = await page.evaluate(() => ({
    href: location.href,
    marker: window.probeMarker,
    clickCancelled: window.probeLinkClick.defaultPrevented,
  }));
  assert.deepEqual(after, { href: page.url(probePage), marker: 'page kept', clickCancelled: true });
  assert.deepEqual(await page.session.windowHandles(), handles);
  assert.deepEqual(await page.consoleErrors(), []);
}, hostOnly);

// Last of the driven tests: the session is gone afterwards.
// A file dropped on a page that does not take it would make the view open the file; the
// host refuses every navigation away from the app, so such a drop leaves the page as it is.
const foreignAddresses = ['https://example.com/', 'file:///tmp/dropped-track.mp3', 'about:blank'];

forEachEngine('navigations and new windows away from the app are refused', async (page) => {
  await page.goto(probePage);
  const handles = await page.session.windowHandles();
  for (const address of foreignAddresses) {
    const outcome = await page.evaluate(async (target) => {
      window.probeMarker = target;
      const opened = window.open(target);
      location.assign(target);
      await new Promise((resolve) => setTimeout(resolve, 500));
      return { href: location.href, marker: window.probeMarker, opened: opened !== null };
    }, address);
    assert.deepEqual(outcome, { href: page.url(probePage), marker: address, opened: false }, address);
  }
  assert.deepEqual(await page.session.windowHandles(), handles);
}, hostOnly);

forEachEngine('WebDriver ends its session, closing the host window', async (page) => {
  await page.session.delete();
}, hostOnly);

describe('the host process', { skip: !selectedEngines().includes('host') && 'host not in BRV_ENGINES' }, () => {
  // The driven host holds this checkout's host slot; it must be gone first.
  before(closeEngines);

  test('closing the window ends the host with exit code 0', { timeout: 120_000 }, async () => {
    const end = await withOwnHost(hostEnvironment(), async (host) => {
      const window = await host.viewableWindow();
      await sendDeleteWindow(window.id);
      return host.exit();
    });
    assert.deepEqual({ code: end.code, signal: end.signal }, { code: 0, signal: null }, end.output);
  });

  test('a start without a display ends with exit code 101 and says why', { timeout: 120_000 }, async () => {
    const env = hostEnvironment();
    delete env.DISPLAY;
    delete env.WAYLAND_DISPLAY;
    const end = await withOwnHost(env, (host) => host.exit());
    assert.equal(end.code, 101, end.output);
    assert.match(end.output, /^error while running Brelvane: \S/m);
  });
});
