// Waits until a WebDriver server answers GET /status with ready: true. On a loaded machine a
// starting driver may be slow to answer, refuse the connection or answer not ready yet, so
// every failed probe is tried again until the deadline; only an ended driver stops the wait.
import { pollUntil } from './bounded.mjs';
import { driverStatus } from './webdriver-client.mjs';

class DriverEnded extends Error {}

// exitStatus() is null while the driver runs, its exit status once it has ended.
export async function waitForDriverReady(baseUrl, { exitStatus, timeoutMs, probeTimeoutMs, what }) {
  let lastFailure = 'no probe has ended yet';
  const probe = async () => {
    const status = exitStatus();
    if (status) throw new DriverEnded(`${what}: the driver ended at start: ${JSON.stringify(status)}`);
    try {
      const answer = await driverStatus(baseUrl, probeTimeoutMs);
      if (answer?.ready === true) return answer;
      lastFailure = `GET status answered not ready: ${JSON.stringify(answer)}`;
    } catch (error) {
      lastFailure = error.message;
    }
    return null;
  };
  try {
    return await pollUntil(probe, { timeoutMs, what });
  } catch (error) {
    if (error instanceof DriverEnded) throw error;
    throw new Error(`${error.message}; the last status probe: ${lastFailure}`, { cause: error });
  }
}
