// Only one host of a checkout may run at a time: a second start would be handed over
// to the running one (single instance) and end at once. Test files run in parallel, so
// every start of the host takes this slot first. Each checkout has a slot of its own.
import { mkdtemp, readFile, rename, rm, writeFile } from 'node:fs/promises';
import os from 'node:os';
import path from 'node:path';
import { createHash } from 'node:crypto';
import { pollUntil } from './bounded.mjs';
import { repoRoot } from './locations.mjs';

const checkout = createHash('sha256').update(repoRoot).digest('hex').slice(0, 12);
const slotDir = path.join(os.tmpdir(), `brelvane-host-slot-${checkout}`);
const waitMs = 300_000;

function isRunning(pid) {
  try {
    process.kill(pid, 0);
    return true;
  } catch (error) {
    if (error.code === 'ESRCH') return false;
    if (error.code === 'EPERM') return true;
    throw error;
  }
}

async function ownerOf() {
  try {
    return Number(await readFile(path.join(slotDir, 'owner'), 'utf8'));
  } catch (error) {
    if (error.code === 'ENOENT') return null;
    throw error;
  }
}

// The owner file is written before the slot appears, so a slot always names its owner.
async function tryTake() {
  const draft = await mkdtemp(`${slotDir}-draft-`);
  await writeFile(path.join(draft, 'owner'), String(process.pid));
  try {
    await rename(draft, slotDir);
    return true;
  } catch (error) {
    if (error.code !== 'ENOTEMPTY' && error.code !== 'EEXIST') throw error;
  }
  await rm(draft, { recursive: true, force: true });
  const owner = await ownerOf();
  // A test run that died keeps its slot; a slot whose owner is gone is free.
  if (owner !== null && !isRunning(owner)) await rm(slotDir, { recursive: true, force: true });
  return false;
}

export async function acquireHostSlot() {
  await pollUntil(tryTake, { timeoutMs: waitMs, intervalMs: 250, what: `the host slot ${slotDir} free` });
  return {
    release: () => rm(slotDir, { recursive: true, force: true }),
  };
}
