// The kernel log's segfault lines (dmesg), to name what crashed and where. Reading the log
// may need privileges; without them the run counts crashes by the web process's exit alone.
import { execFile } from 'node:child_process';
import { promisify } from 'node:util';

const run = promisify(execFile);
let warned = false;

export async function segfaultLines() {
  try {
    const { stdout } = await run('dmesg', [], { maxBuffer: 64 * 1024 * 1024 });
    return stdout.split('\n').filter((line) => /segfault|traps:|general protection/.test(line));
  } catch (error) {
    if (!warned) console.log(`the kernel log is not readable (${error.message.split('\n')[0]}): crashes are counted by the web process's exit`);
    warned = true;
    return [];
  }
}

// Lines of `now` that came after those of `before` (the log only grows, until it wraps).
export function newSegfaultLines(before, now) {
  const last = before.at(-1);
  const from = last === undefined ? 0 : now.lastIndexOf(last) + 1;
  return now.slice(from);
}
