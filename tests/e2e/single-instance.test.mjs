// A later start of the host is handed to the running one: it ends with exit code 0 before
// it shows anything, and the running window comes to the front. Only starts that share a
// runtime folder and a display meet. Host only: Chromium has no second start.
import assert from 'node:assert/strict';
import { readdir } from 'node:fs/promises';
import { describe, test } from 'node:test';
import { pollUntil } from './harness/bounded.mjs';
import { startGroup } from './harness/child-process.mjs';
import { selectedEngines } from './harness/engines.mjs';
import { hostEnvironment, privateRuntimeDir } from './harness/host-environment.mjs';
import { startOwnHost, withHostSlot } from './harness/host-process.mjs';
import { inputFocus } from './harness/x11-delete-window.mjs';
import { stackingFromTop, windowsOf } from './harness/x11-windows.mjs';
import { withXvfbDisplays } from './harness/xvfb.mjs';

const testTimeoutMs = 180_000;
const settleMs = 60_000;
const coverTitle = 'brv-cover';
const endedWithZero = (end) => assert.deepEqual({ code: end.code, signal: end.signal }, { code: 0, signal: null }, end.output);

// Where the cover and the host window lie in the stack, 0 the topmost, -1 when absent.
async function stackPositions(windowId) {
  const stack = await stackingFromTop();
  return { cover: stack.findIndex((window) => window.title === coverTitle), host: stack.findIndex((window) => window.id === windowId) };
}

// The shown main windows of the processes on the display; a tooltip the page shows under
// the pointer is a window of the host too, but no main window.
async function mainWindowsOf(pids, display = process.env.DISPLAY) {
  const windows = await Promise.all(pids.map((pid) => windowsOf(pid, display)));
  return windows.flat().filter((window) => window.mapState === 'IsViewable' && window.title === 'Brelvane');
}

// Runs use(hosts) with the hosts started so far; every one of them is stopped afterwards.
async function withHosts(use) {
  const hosts = [];
  try {
    return await use(hosts);
  } finally {
    for (const host of hosts) await host.stop();
  }
}

describe('single instance', { skip: !selectedEngines().includes('host') && 'host not in BRV_ENGINES' }, () => {
  test('a second start ends with exit code 0 and brings the running window to the front with the focus', { timeout: testTimeoutMs }, (t) =>
    withHostSlot(() =>
      withHosts(async (hosts) => {
        const env = hostEnvironment();
        const first = await startOwnHost(env);
        hosts.push(first);
        const window = await first.viewableWindow();
        // A window above it, as another program's window would be.
        hosts.push(await startGroup('xev', ['-geometry', '1920x1080+0+0', '-name', coverTitle], process.env));
        await pollUntil(
          async () => {
            const { cover, host } = await stackPositions(window.id);
            return host >= 0 && cover >= 0 && cover < host;
          },
          { timeoutMs: settleMs, what: 'the cover window above the host window' },
        );
        assert.notEqual(await inputFocus(), Number(window.id));

        const started = performance.now();
        const second = await startOwnHost(env, ['/tmp/Loop A.wav']);
        hosts.push(second);
        const end = await second.exit();
        t.diagnostic(`the second start ended after ${Math.round(performance.now() - started)} ms`);
        endedWithZero(end);
        await pollUntil(
          async () => {
            const { cover, host } = await stackPositions(window.id);
            return host >= 0 && cover > host && (await inputFocus()) === Number(window.id);
          },
          { timeoutMs: settleMs, what: 'the running window on top with the focus' },
        );
        assert.equal(first.status(), null, 'the running host goes on');
        assert.equal((await mainWindowsOf([first.pid])).length, 1);
      }),
    ));

  test('four simultaneous starts leave exactly one window', { timeout: testTimeoutMs }, () =>
    withHostSlot(() =>
      withHosts(async (hosts) => {
        const env = hostEnvironment();
        hosts.push(...(await Promise.all([1, 2, 3, 4].map(() => startOwnHost(env)))));
        const ended = await pollUntil(
          async () => {
            const done = hosts.filter((host) => host.status());
            return done.length >= 3 && done;
          },
          { timeoutMs: settleMs, what: 'three of the four starts ending' },
        );
        assert.equal(ended.length, 3, 'one start keeps running');
        for (const host of ended) endedWithZero(await host.exit());
        const running = hosts.find((host) => !host.status());
        await running.viewableWindow();
        assert.equal((await mainWindowsOf(hosts.map((host) => host.pid))).length, 1);
      }),
    ));

  test('after the running host is killed, a new start becomes the running one', { timeout: testTimeoutMs }, () =>
    withHostSlot(() =>
      withHosts(async (hosts) => {
        const runtimeDir = privateRuntimeDir();
        const env = hostEnvironment(runtimeDir);
        const killed = await startOwnHost(env);
        hosts.push(killed);
        await killed.viewableWindow();
        process.kill(-killed.pid, 'SIGKILL');
        assert.equal((await killed.exit()).signal, 'SIGKILL');
        assert.ok((await readdir(runtimeDir)).some((name) => name.endsWith('.sock')), 'the killed host left its socket behind');

        const next = await startOwnHost(env);
        hosts.push(next);
        await next.viewableWindow();
        const later = await startOwnHost(env);
        hosts.push(later);
        endedWithZero(await later.exit());
        assert.equal(next.status(), null, 'the new start runs on and took the later start');
      }),
    ));

  test('starts on two displays of one user run side by side, and a later start goes to the window on its own display', { timeout: testTimeoutMs }, () =>
    withHostSlot(() =>
      withXvfbDisplays(2, (displays) =>
        withHosts(async (hosts) => {
          const runtimeDir = privateRuntimeDir();
          const on = (display) => {
            const { WAYLAND_DISPLAY, ...env } = hostEnvironment(runtimeDir);
            return { ...env, DISPLAY: display };
          };
          const firsts = [];
          for (const display of displays) {
            const first = await startOwnHost(on(display));
            hosts.push(first);
            await first.viewableWindow();
            firsts.push(first);
          }
          for (const display of displays) {
            const later = await startOwnHost(on(display), ['/tmp/Loop A.wav']);
            hosts.push(later);
            endedWithZero(await later.exit());
          }
          for (const [index, display] of displays.entries()) {
            assert.equal(firsts[index].status(), null, `the host on ${display} goes on`);
            assert.equal((await mainWindowsOf(hosts.map((host) => host.pid), display)).length, 1, `one window on ${display}`);
          }
          const sockets = (await readdir(runtimeDir)).filter((name) => name.endsWith('.sock'));
          assert.equal(sockets.length, 2, `one socket for each display: ${sockets}`);
        }),
      ),
    ));
});
