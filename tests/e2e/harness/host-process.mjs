// Starts the host by itself, without the driver, for the checks on how the process
// ends: closing its window, or a start without a display.
import { pollUntil, withTimeout } from './bounded.mjs';
import { startGroup } from './child-process.mjs';
import { requireHostBinary } from './host-environment.mjs';
import { acquireHostSlot } from './host-slot.mjs';
import { hostBinary } from './locations.mjs';
import { windowsOf } from './x11-windows.mjs';

const windowTimeoutMs = 20_000;
const exitTimeoutMs = 20_000;

// Runs the host with env while use(host) runs, then makes sure it has ended.
export async function withOwnHost(env, use) {
  await requireHostBinary();
  const slot = await acquireHostSlot();
  try {
    const host = await startGroup(hostBinary, [], env);
    const described = () => `host output:\n${host.output()}`;
    try {
      return await use({
        pid: host.pid,
        async exit() {
          const status = await withTimeout(host.exited, exitTimeoutMs, `host exit (${described()})`);
          return { ...status, output: host.output() };
        },
        async viewableWindow() {
          return pollUntil(
            async () => {
              if (host.status()) throw new Error(`host ended with ${JSON.stringify(host.status())} before its window showed; ${described()}`);
              return (await windowsOf(host.pid)).find((window) => window.mapState === 'IsViewable');
            },
            { timeoutMs: windowTimeoutMs, what: `a viewable window of host pid ${host.pid}` },
          );
        },
      });
    } finally {
      await host.stop();
    }
  } finally {
    await slot.release();
  }
}
