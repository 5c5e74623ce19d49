// Finds a process's children through /proc, to learn which pid the driver gave the host and
// which the host gave its web process.
import { readdir, readFile, realpath } from 'node:fs/promises';
import path from 'node:path';

async function parentOf(pid) {
  const stat = await readFile(`/proc/${pid}/stat`, 'utf8');
  // The command name sits in parentheses and may hold blanks; the fields after it are fixed.
  const [, parent] = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
  return Number(parent);
}

// A process can end between the listing and the read; it is then no child any more.
async function ifStillRunning(read) {
  try {
    return await read();
  } catch (error) {
    if (error.code === 'ENOENT' || error.code === 'ESRCH') return null;
    throw error;
  }
}

export async function childrenOf(pid) {
  const entries = (await readdir('/proc')).filter((name) => /^\d+$/.test(name));
  const parents = await Promise.all(entries.map((name) => ifStillRunning(() => parentOf(name))));
  return entries.filter((_, index) => parents[index] === pid).map(Number);
}

export async function childRunning(pid, executable) {
  const wanted = await realpath(executable);
  for (const child of await childrenOf(pid)) {
    if ((await ifStillRunning(() => realpath(`/proc/${child}/exe`))) === wanted) return child;
  }
  return null;
}

// The child whose executable has this file name ("WebKitWebProcess"), wherever it is installed.
export async function childNamed(pid, name) {
  for (const child of await childrenOf(pid)) {
    const executable = await ifStillRunning(() => realpath(`/proc/${child}/exe`));
    if (executable && path.basename(executable) === name) return child;
  }
  return null;
}
