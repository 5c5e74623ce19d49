// The window outlives the web process behind its page, for the two language test files: the
// process is ended as a crash (SIGSEGV) and as a kill (SIGKILL, as the kernel's out-of-memory
// killer does); each time the host loads the page again in the same window, the
// page says in a toast that its tracks are gone, and a track is added and analysed again. A
// page whose process keeps ending is given up, and the window says so in its place.
import assert from 'node:assert/strict';
import { readFile } from 'node:fs/promises';
import { constants } from 'node:os';
import { after, before, test } from 'node:test';
import { fixtureFolder, toneWav } from '../web/support/audio-files.mjs';
import { pollUntil } from './harness/bounded.mjs';
import { selectedEngines } from './harness/engines.mjs';
import { hostEnvironment } from './harness/host-environment.mjs';
import { withOwnHost } from './harness/host-process.mjs';
import { startAttachedHost } from './harness/host.mjs';
import { childNamed } from './harness/process-tree.mjs';
import { WebDriverError } from './harness/webdriver-client.mjs';
import { windowsOf } from './harness/x11-windows.mjs';

const toasts = {
  de: 'Die Seite wurde nach einem Fehler neu gestartet. Bitte die Tracks erneut hinzufügen.',
  en: 'The page was restarted after an error. Please add the tracks again.',
};
const gaveUpTexts = {
  de: 'Die Seite ist wiederholt abgestürzt und wird nicht mehr neu geladen. Bitte Brelvane neu starten.',
  en: 'The page crashed repeatedly and is no longer reloaded. Please restart Brelvane.',
};
const processTimeoutMs = 20_000;
const restartTimeoutMs = 60_000;
const analysisTimeoutMs = 120_000;
const oldDocumentMark = '__brvBeforeTheEnd';

// The process's signal state from /proc; null once it has ended (a zombie has ended).
async function processState(pid, signal) {
  let status;
  try {
    status = await readFile(`/proc/${pid}/status`, 'utf8');
  } catch (error) {
    if (error.code === 'ENOENT' || error.code === 'ESRCH') return null;
    throw error;
  }
  if (/^State:\s+[ZX]/m.test(status)) return null;
  const caught = BigInt(`0x${status.match(/^SigCgt:\s+([0-9a-f]+)/m)[1]}`);
  return { catches: ((caught >> BigInt(constants.signals[signal] - 1)) & 1n) === 1n };
}

// Ends the process with the signal. JavaScriptCore catches SIGSEGV for its WebAssembly
// memory checks; a SIGSEGV sent from outside is no fault of its own, so its handler puts the
// default action back and returns, and the next SIGSEGV ends the process as a fault would.
async function endProcess(pid, signal) {
  for (let state = await processState(pid, signal); state; state = await processState(pid, signal)) {
    const caughtBefore = state.catches;
    process.kill(pid, signal);
    await pollUntil(
      async () => {
        const now = await processState(pid, signal);
        return !now || (caughtBefore && !now.catches);
      },
      { timeoutMs: processTimeoutMs, intervalMs: 20, what: `web process ${pid} ended or no longer catching ${signal}` },
    );
  }
}

// The host's web process once it has started up (JavaScriptCore has put its SIGSEGV handler in
// place), other than the one before. WebKitGTK ends the whole program when a web process dies
// before it has told the host its pid, which is before any page runs in it.
function startedWebProcess(hostPid, before = null) {
  return pollUntil(
    async () => {
      const pid = await childNamed(hostPid, 'WebKitWebProcess');
      return pid !== null && pid !== before && (await processState(pid, 'SIGSEGV'))?.catches && pid;
    },
    { timeoutMs: restartTimeoutMs, intervalMs: 20, what: 'the host running a new web process' },
  );
}

// The same window's page once it has loaded again and its modules have run (the main module
// publishes its loop preview last). The session whose page crashed is gone; a new one is
// opened on the same host.
async function pageLoadedAgain(host, page) {
  let current = page;
  return pollUntil(
    async () => {
      try {
        const loaded = await current.session.executeSync(
          `return window.${oldDocumentMark} === undefined && document.readyState === 'complete' && Boolean(window.__brvLoopPreview);`,
        );
        return loaded && current;
      } catch (error) {
        if (!(error instanceof WebDriverError)) throw error;
        if (error.error === 'invalid session id') current = await host.attach();
        return null;
      }
    },
    { timeoutMs: restartTimeoutMs, intervalMs: 50, what: 'the page loaded again after its web process ended' },
  );
}

// Adds the file through the page's file input and answers the track once it is prepared.
async function addAndAnalyse(page, file) {
  await page.setInputFiles('#files', [file]);
  return pollUntil(
    () =>
      page.evaluate(() =>
        import('./app.js').then(({ tracks }) => {
          const track = tracks[0];
          if (tracks.length !== 1 || !['ready', 'error'].includes(track.status)) return null;
          return { status: track.status, analysed: Boolean(track.result) };
        }),
      ),
    { timeoutMs: analysisTimeoutMs, what: 'the track analysed' },
  );
}

// What the page shows at the moment: its address, its session and the toast's message.
function sessionShown() {
  return import('./app.js').then(({ tracks }) => ({
    href: location.href,
    tracks: tracks.length,
    count: document.getElementById('count').textContent,
    emptyListNote: !document.getElementById('library-empty').hidden,
    toast: document.getElementById('toast').textContent,
  }));
}

export function registerRecoveryTests(language) {
  const skip = !selectedEngines().includes('host') && `not in BRV_ENGINES=${process.env.BRV_ENGINES}`;
  const fixtures = fixtureFolder(`web-process-recovery-${language}`);
  const tone = fixtures.file('tone.wav');
  let host = null;
  let page = null;

  before(async () => {
    toneWav(tone, 44100, 2);
    if (skip) return;
    host = await startAttachedHost();
    page = await host.attach();
  });
  after(async () => {
    fixtures.remove();
    await host?.close();
  });

  const prepared = { status: 'ready', analysed: true };

  for (const signal of ['SIGSEGV', 'SIGKILL']) {
    test(`the window loads its page again after ${signal} ends its web process [${language}]`, { skip, timeout: 300_000 }, async () => {
      await page.goto('index.html');
      assert.deepEqual(await addAndAnalyse(page, tone), prepared);

      const webProcess = await startedWebProcess(host.pid);
      await page.session.executeSync(`window.${oldDocumentMark} = true; return true;`);
      await endProcess(webProcess, signal);
      page = await pageLoadedAgain(host, page);

      assert.notEqual(await childNamed(host.pid, 'WebKitWebProcess'), webProcess);
      assert.deepEqual(await page.evaluate(sessionShown), {
        href: page.url('index.html'),
        tracks: 0,
        count: '00',
        emptyListNote: true,
        toast: toasts[language],
      });
      assert.deepEqual(await addAndAnalyse(page, tone), prepared);
      assert.deepEqual(await page.consoleErrors(), []);
    });
  }

  test(`a page whose web process keeps ending is given up, with a text in the window [${language}]`, { skip, timeout: 300_000 }, async () => {
    // A host of its own, with no reloads behind it; one host runs at a time.
    await host.close();
    host = null;
    await withOwnHost(hostEnvironment(), async (own) => {
      await own.viewableWindow();
      let ended = null;
      for (let end = 1; end <= 4; end += 1) {
        ended = await startedWebProcess(own.pid, ended);
        await endProcess(ended, 'SIGKILL');
      }
      await pollUntil(() => own.output().includes(gaveUpTexts[language]), { timeoutMs: processTimeoutMs, what: 'the host giving up' });
      assert.equal(own.status(), null, own.output());
      assert.equal(await childNamed(own.pid, 'WebKitWebProcess'), null);
      const shown = (await windowsOf(own.pid)).filter((window) => window.mapState === 'IsViewable');
      assert.deepEqual(shown.map((window) => window.title), ['Brelvane']);
    });
  });
}
