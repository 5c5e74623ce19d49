// Runs WebKitWebDriver on a free loopback port for the length of one test file; extraArgs
// are the driver's own options ("--target=<address:port>" to attach to a running host).
import net from 'node:net';
import { pollUntil } from './bounded.mjs';
import { startGroup } from './child-process.mjs';
import { driverStatus } from './webdriver-client.mjs';

const readyTimeoutMs = 10_000;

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

function isRefused(error) {
  for (let cause = error; cause; cause = cause.cause) if (cause.code === 'ECONNREFUSED') return true;
  return false;
}

// The host that the driver starts inherits its working folder, cwd.
export async function startWebKitDriver(env, { extraArgs = [], cwd = undefined } = {}) {
  const port = await freePort();
  const driver = await startGroup('WebKitWebDriver', [`--port=${port}`, ...extraArgs], env, cwd);
  const baseUrl = `http://127.0.0.1:${port}/`;
  try {
    await pollUntil(
      async () => {
        if (driver.status()) throw new Error(`WebKitWebDriver ended at start: ${JSON.stringify(driver.status())}`);
        try {
          return await driverStatus(baseUrl, 2_000);
        } catch (error) {
          if (isRefused(error)) return null;
          throw error;
        }
      },
      { timeoutMs: readyTimeoutMs, what: `WebKitWebDriver listening on port ${port}` },
    );
  } catch (error) {
    await driver.stop();
    throw new Error(`${error.message}\n--- driver output ---\n${driver.output()}`, { cause: error });
  }
  return { ...driver, baseUrl };
}
