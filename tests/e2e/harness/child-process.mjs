// Starts a program in a process group of its own, so that stopping it also ends
// whatever it started (the driver starts the host, the host its web processes).
import { spawn } from 'node:child_process';
import { once } from 'node:events';
import { settledWithin, withTimeout } from './bounded.mjs';
import { collectOutput } from './output-tail.mjs';

const graceMs = 5_000;

// The group may be gone already (the program ended by itself): nothing left to signal.
function signalGroup(pid, signal) {
  try {
    process.kill(-pid, signal);
  } catch (error) {
    if (error.code !== 'ESRCH') throw error;
  }
}

// cwd: the working folder, the caller's when not given.
export async function startGroup(command, args, env, cwd = undefined) {
  const child = spawn(command, args, { env, cwd, detached: true, stdio: ['ignore', 'pipe', 'pipe'] });
  const output = collectOutput(child);
  let status = null;
  const exited = new Promise((resolve) => {
    child.once('exit', (code, signal) => {
      status = { code, signal };
      resolve(status);
    });
  });
  await once(child, 'spawn');
  return {
    pid: child.pid,
    exited,
    status: () => status,
    output,
    async stop() {
      if (status) return status;
      signalGroup(child.pid, 'SIGTERM');
      const ended = await settledWithin(exited, graceMs);
      if (ended) return ended;
      signalGroup(child.pid, 'SIGKILL');
      return withTimeout(exited, graceMs, `${command} ending after SIGKILL`);
    },
  };
}
