// Types into the X display as a user would, with xdotool: finds a window by its exact
// title, gives it the keyboard focus and sends key strokes through XTEST.
import { execFile } from 'node:child_process';
import { promisify } from 'node:util';
import { pollUntil } from './bounded.mjs';

const run = promisify(execFile);
const toolTimeoutMs = 10_000;

async function xdotool(...args) {
  const { stdout } = await run('xdotool', args, { timeout: toolTimeoutMs });
  return stdout.trim();
}

function escapedForRegex(text) {
  return text.replace(/[.*+?^${}()|[\]\\]/g, '\\$&');
}

export async function visibleTitlesOf(title) {
  return (await visibleTitles()).filter((shown) => shown === title);
}

async function visibleTitles() {
  const ids = (await xdotool('search', '--onlyvisible', '--name', '.*').catch(() => '')).split('\n').filter(Boolean);
  return Promise.all(ids.map((id) => xdotool('getwindowname', id).catch(() => '?')));
}

// The id of the one visible window titled exactly title, once it is there.
export async function visibleWindowTitled(title, timeoutMs = 60_000) {
  try {
    return await findVisibleWindowTitled(title, timeoutMs);
  } catch (error) {
    throw new Error(`${error.message}; visible windows: ${JSON.stringify(await visibleTitles())}`, { cause: error });
  }
}

function findVisibleWindowTitled(title, timeoutMs) {
  return pollUntil(
    async () => {
      try {
        return (await xdotool('search', '--onlyvisible', '--name', `^${escapedForRegex(title)}$`)).split('\n')[0] || null;
      } catch (error) {
        if (error.code === 1) return null;  // xdotool found nothing
        throw error;
      }
    },
    { timeoutMs, intervalMs: 200, what: `a visible window titled "${title}"` },
  );
}

// The window that windowId belongs to (a dialog's parent), or null.
export async function transientFor(windowId) {
  const text = await run('xprop', ['-id', windowId, 'WM_TRANSIENT_FOR'], { timeout: toolTimeoutMs }).then(({ stdout }) => stdout, () => '');
  const match = /window id # (0x[0-9a-f]+)/.exec(text);
  return match ? Number.parseInt(match[1], 16) : null;
}

// The id of a visible window that the window parentId owns (a question it asks), once it is there.
export function visibleWindowOwnedBy(parentId, timeoutMs = 60_000) {
  return pollUntil(
    async () => {
      const ids = (await xdotool('search', '--onlyvisible', '--name', '.*').catch(() => '')).split('\n').filter(Boolean);
      for (const id of ids) if ((await transientFor(id)) === Number(parentId)) return id;
      return null;
    },
    { timeoutMs, intervalMs: 200, what: `a visible window owned by window ${parentId}` },
  );
}

export async function windowGone(windowId, timeoutMs = 60_000) {
  await pollUntil(
    async () => {
      try {
        await xdotool('getwindowname', windowId);
        return false;
      } catch {
        return true;
      }
    },
    { timeoutMs, intervalMs: 200, what: `window ${windowId} to close` },
  );
}

export async function focus(windowId) {
  await xdotool('windowfocus', '--sync', windowId);
}

export async function typeText(text) {
  await xdotool('type', '--delay', '20', text);
}

export async function pressKeys(...keys) {
  await xdotool('key', '--delay', '50', ...keys);
}
