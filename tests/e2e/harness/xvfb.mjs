// X displays of a test's own: each an Xvfb server on a free display number, for the checks
// that need more than the one display the test run has.
import { execFile, spawn } from 'node:child_process';
import { once } from 'node:events';
import { promisify } from 'node:util';
import { pollUntil, settledWithin, withTimeout } from './bounded.mjs';

const run = promisify(execFile);
const startTimeoutMs = 20_000;
const graceMs = 5_000;

// Xvfb names the display it took on file descriptor 3 (-displayfd); the display is ready
// once a client gets an answer from it. Without -noreset the server resets whenever its last
// client leaves and drops the connections still being opened then.
async function startXvfb() {
  const server = spawn('Xvfb', ['-displayfd', '3', '-screen', '0', '1280x1024x24', '-nolisten', 'tcp', '-noreset'], {
    stdio: ['ignore', 'ignore', 'pipe', 'pipe'],
  });
  const exited = once(server, 'exit');
  let errors = '';
  server.stderr.on('data', (chunk) => (errors += chunk));
  let number = '';
  server.stdio[3].on('data', (chunk) => (number += chunk));
  const stop = async () => {
    if (server.exitCode !== null || server.signalCode !== null) return;
    server.kill('SIGTERM');
    if (await settledWithin(exited, graceMs)) return;
    server.kill('SIGKILL');
    await withTimeout(exited, graceMs, 'Xvfb ending after SIGKILL');
  };
  try {
    const display = await pollUntil(() => {
      if (server.exitCode !== null) throw new Error(`Xvfb ended with ${server.exitCode}: ${errors}`);
      return number.includes('\n') && `:${number.trim()}`;
    }, { timeoutMs: startTimeoutMs, intervalMs: 50, what: 'Xvfb naming its display' });
    await pollUntil(() => run('xwininfo', ['-root', '-display', display], { timeout: 5_000 }).then(() => true, () => false), {
      timeoutMs: startTimeoutMs,
      what: `Xvfb answering on ${display}`,
    });
    return { display, stop };
  } catch (error) {
    await stop();
    throw error;
  }
}

// Runs use with count displays of its own, stopped afterwards.
export async function withXvfbDisplays(count, use) {
  const servers = [];
  try {
    for (let index = 0; index < count; index += 1) servers.push(await startXvfb());
    return await use(servers.map((server) => server.display));
  } finally {
    for (const server of servers) await server.stop();
  }
}
