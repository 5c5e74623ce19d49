// A folder on a file system that refuses every mode change, as the FUSE mounts of network
// shares and phones do: a scratch folder mounted through bindfs --chmod-deny.
// Synchronous, so that a test file can ask at its top whether the mount can be made: a
// top-level await in a test file keeps node:test from running the harness's after hooks
// (on Node 20), and the engines it started would then keep the file's process alive.
import { execFileSync } from 'node:child_process';
import { mkdirSync, mkdtempSync, rmSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';

const commandTimeoutMs = 30_000;

function runMountCommand(command, args) {
  try {
    execFileSync(command, args, { timeout: commandTimeoutMs, stdio: ['ignore', 'ignore', 'pipe'] });
  } catch (error) {
    const reason = error.code === 'ENOENT' ? `${command} is not installed` : (error.stderr?.toString().trim() || error.message);
    throw new Error(`${command} ${args.join(' ')}: ${reason}`, { cause: error });
  }
}

// Mounts a new folder of root's on root/mounted; answers the mounted folder and the way
// to unmount it.
export function mountRefusingModeChanges(root) {
  const store = path.join(root, 'store');
  const mounted = path.join(root, 'mounted');
  mkdirSync(store);
  mkdirSync(mounted);
  runMountCommand('bindfs', ['--chmod-deny', store, mounted]);
  return { folder: mounted, unmount: () => runMountCommand('fusermount3', ['-u', mounted]) };
}

// Why no such mount can be made on this machine, or null when it can.
export function refusingMountUnavailable() {
  const root = mkdtempSync(path.join(os.tmpdir(), 'brv-fuse-probe-'));
  try {
    mountRefusingModeChanges(root).unmount();
    return null;
  } catch (error) {
    return `no FUSE mount can be made here (${error.message})`;
  } finally {
    rmSync(root, { recursive: true, force: true });
  }
}
