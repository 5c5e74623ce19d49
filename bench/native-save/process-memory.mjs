// Resident memory of the host and its two WebKit processes, read from /proc: the current
// size (VmRSS) and the kernel's peak mark (VmHWM), which can be reset to the current size.
import { readdir, readFile, writeFile } from 'node:fs/promises';

const kinds = ['host', 'WebKitWebProcess', 'WebKitNetworkProcess'];

async function statusKiB(pid, field) {
  const status = await readFile(`/proc/${pid}/status`, 'utf8');
  return Number(new RegExp(`^${field}:\\s+(\\d+) kB`, 'm').exec(status)[1]);
}

async function processInfo(pid) {
  try {
    const stat = await readFile(`/proc/${pid}/stat`, 'utf8');
    const name = stat.slice(stat.indexOf('(') + 1, stat.lastIndexOf(')'));
    const [, parent] = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
    return { pid: Number(pid), name, parent: Number(parent) };
  } catch {
    return null;
  }
}

// The WebKit processes are the host's descendants (behind the sandbox's bwrap, if any);
// their command names are cut to 15 characters.
export async function webKitProcessesOf(hostPid) {
  const all = (await Promise.all((await readdir('/proc')).filter((name) => /^\d+$/.test(name)).map(processInfo))).filter(Boolean);
  const descendants = new Set([hostPid]);
  for (let grew = true; grew;) {
    grew = false;
    for (const info of all) {
      if (descendants.has(info.parent) && !descendants.has(info.pid)) {
        descendants.add(info.pid);
        grew = true;
      }
    }
  }
  const find = (kind) => {
    const found = all.filter((info) => descendants.has(info.pid) && kind.startsWith(info.name));
    if (found.length !== 1) throw new Error(`expected one ${kind} under the host, found ${found.length}`);
    return found[0].pid;
  };
  return { host: hostPid, WebKitWebProcess: find('WebKitWebProcess'), WebKitNetworkProcess: find('WebKitNetworkProcess') };
}

export async function residentKiB(pids) {
  return Object.fromEntries(await Promise.all(kinds.map(async (kind) => [kind, await statusKiB(pids[kind], 'VmRSS')])));
}

// Resets every peak mark (the processes' owner may); false where one was refused.
export async function resetPeaks(pids) {
  try {
    for (const kind of kinds) await writeFile(`/proc/${pids[kind]}/clear_refs`, '5');
    return true;
  } catch {
    return false;
  }
}

export async function peakKiB(pids) {
  return Object.fromEntries(await Promise.all(kinds.map(async (kind) => [kind, await statusKiB(pids[kind], 'VmHWM')])));
}

export { kinds as processKinds };
