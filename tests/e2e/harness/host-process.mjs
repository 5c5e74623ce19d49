// Starts the host by itself, without the driver, for the checks on how the process
// starts and ends: closing its window, a start without a display, second starts.
import { pollUntil, withTimeout } from './bounded.mjs';
import { startGroup } from './child-process.mjs';
import { requireHostBinary } from './host-environment.mjs';
import { acquireHostSlot } from './host-slot.mjs';
import { hostBinary } from './locations.mjs';
import { windowsOf } from './x11-windows.mjs';

const windowTimeoutMs = 20_000;
const exitTimeoutMs = 20_000;

// One start of the host with env and args; stop() makes sure it has ended. The caller
// holds the host slot.
export async function startOwnHost(env, args = []) {
  const host = await startGroup(hostBinary, args, env);
  const described = () => `host output:\n${host.output()}`;
  return {
    pid: host.pid,
    status: host.status,
    output: host.output,
    stop: host.stop,
    async exit() {
      const status = await withTimeout(host.exited, exitTimeoutMs, `host exit (${described()})`);
      return { ...status, output: host.output() };
    },
    async viewableWindow() {
      return pollUntil(
        async () => {
          if (host.status()) throw new Error(`host ended with ${JSON.stringify(host.status())} before its window showed; ${described()}`);
          return (await windowsOf(host.pid, env.DISPLAY)).find((window) => window.mapState === 'IsViewable');
        },
        { timeoutMs: windowTimeoutMs, what: `a viewable window of host pid ${host.pid}` },
      );
    },
  };
}

// Runs while holding the host slot, so that no other host of this checkout runs meanwhile.
export async function withHostSlot(use) {
  await requireHostBinary();
  const slot = await acquireHostSlot();
  try {
    return await use();
  } finally {
    await slot.release();
  }
}

// Runs the host with env while use(host) runs, then makes sure it has ended.
export function withOwnHost(env, use) {
  return withHostSlot(async () => {
    const host = await startOwnHost(env);
    try {
      return await use(host);
    } finally {
      await host.stop();
    }
  });
}
