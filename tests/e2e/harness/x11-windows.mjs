// Reads what the X server knows about a process's windows, with the x11-utils tools.
import { execFile } from 'node:child_process';
import { promisify } from 'node:util';

const run = promisify(execFile);
const toolTimeoutMs = 10_000;
const treeAttempts = 5;

async function tool(command, args, display = process.env.DISPLAY) {
  const { stdout } = await run(command, args, { timeout: toolTimeoutMs, env: { ...process.env, DISPLAY: display } });
  return stdout;
}

async function pidOf(windowId, display) {
  const text = await tool('xprop', ['-id', windowId, '_NET_WM_PID'], display);
  const match = /_NET_WM_PID\(CARDINAL\) = (\d+)/.exec(text);
  return match ? Number(match[1]) : null;
}

async function geometryOf(windowId, display) {
  const text = await tool('xwininfo', ['-id', windowId], display);
  const field = (name) => new RegExp(`${name}:\\s+(\\S+)`).exec(text)?.[1];
  return { width: Number(field('Width')), height: Number(field('Height')), mapState: field('Map State') };
}

// xprop names a vanished window "BadWindow", xwininfo "Bad Window".
function windowWentAway(error) {
  return /Bad ?Window|Bad ?Drawable|No such window/.test(String(error.stderr));
}

// A window can be destroyed between the listing and the query; it is then no window of anyone.
async function unlessGone(query) {
  try {
    return await query();
  } catch (error) {
    if (windowWentAway(error)) return null;
    throw error;
  }
}

// The tree is read window by window, so a window destroyed during the walk (a starting
// program's short-lived windows) fails the whole listing; a new walk reads the tree as it is now.
async function windowTree(display) {
  for (let attempt = 1; ; attempt += 1) {
    try {
      return await tool('xwininfo', ['-root', '-tree'], display);
    } catch (error) {
      if (attempt === treeAttempts || !windowWentAway(error)) throw error;
    }
  }
}

// Every named window of the process on the display, with its title and geometry.
export async function windowsOf(pid, display = process.env.DISPLAY) {
  const tree = await windowTree(display);
  const named = [...tree.matchAll(/^\s*(0x[0-9a-f]+) "((?:[^"\\]|\\.)*)"/gm)].map(([, id, title]) => ({ id, title }));
  const windows = [];
  for (const window of named) {
    const found = await unlessGone(
      async () => (await pidOf(window.id, display)) === pid && { ...window, ...(await geometryOf(window.id, display)) },
    );
    if (found) windows.push(found);
  }
  return windows;
}

function sizeAfter(text, label) {
  const match = new RegExp(`${label}: (\\d+) by (\\d+)`).exec(text);
  return match ? { width: Number(match[1]), height: Number(match[2]) } : null;
}

// The WM_NORMAL_HINTS sizes a window manager would enforce; null where the window sets none.
export async function sizeHintsOf(windowId) {
  const text = await tool('xprop', ['-id', windowId, 'WM_NORMAL_HINTS']);
  return {
    minimum: sizeAfter(text, 'program specified minimum size'),
    maximum: sizeAfter(text, 'program specified maximum size'),
  };
}

// The root window's named children with their titles, the topmost first (xwininfo lists
// them from the top of the stack).
export async function stackingFromTop() {
  const text = await tool('xwininfo', ['-root', '-children']);
  return [...text.matchAll(/^\s*(0x[0-9a-f]+) "((?:[^"\\]|\\.)*)"/gm)].map(([, id, title]) => ({ id, title }));
}
