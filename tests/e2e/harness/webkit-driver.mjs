// Runs WebKitWebDriver on a free loopback port for the length of one test file; extraArgs
// are the driver's own options ("--target=<address:port>" to attach to a running host).
import net from 'node:net';
import { startGroup } from './child-process.mjs';
import { waitForDriverReady } from './driver-readiness.mjs';

const readyTimeoutMs = 30_000;
const probeTimeoutMs = 2_000;

export function freePort() {
  return new Promise((resolve, reject) => {
    const server = net.createServer();
    server.once('error', reject);
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
  });
}

// The host that the driver starts inherits its working folder, cwd.
export async function startWebKitDriver(env, { extraArgs = [], cwd = undefined } = {}) {
  const port = await freePort();
  const driver = await startGroup('WebKitWebDriver', [`--port=${port}`, ...extraArgs], env, cwd);
  const baseUrl = `http://127.0.0.1:${port}/`;
  try {
    await waitForDriverReady(baseUrl, {
      exitStatus: driver.status,
      timeoutMs: readyTimeoutMs,
      probeTimeoutMs,
      what: `WebKitWebDriver ready on port ${port}`,
    });
  } catch (error) {
    await driver.stop();
    throw new Error(`${error.message}\n--- driver output ---\n${driver.output()}`, { cause: error });
  }
  return { ...driver, baseUrl };
}
