// Turns the mouse wheel over a window as a user would, with xdotool through XTEST: the
// pointer moves to a point of the window, the modifier keys go down, the wheel turns one
// notch a step (XTEST, not events sent to the window, which toolkits may treat apart) (button 4 away from the user, 5 towards), and the keys come up again.
import { execFile } from 'node:child_process';
import { promisify } from 'node:util';

const run = promisify(execFile);
const toolTimeoutMs = 10_000;
const xdotoolKeys = { Control: 'ctrl', Shift: 'shift', Alt: 'alt', Meta: 'super' };

async function xdotool(...args) {
  const { stdout } = await run('xdotool', args, { timeout: toolTimeoutMs });
  return stdout.trim();
}

// The process's visible window (the host has one).
export async function visibleWindowOf(pid) {
  const ids = (await xdotool('search', '--onlyvisible', '--pid', String(pid))).split('\n').filter(Boolean);
  if (ids.length === 0) throw new Error(`no visible window of process ${pid}`);
  return ids[0];
}

export async function turnWheel(windowId, { x, y, notches, modifiers = [] }) {
  const keys = modifiers.map((key) => xdotoolKeys[key] ?? key);
  const button = notches < 0 ? '4' : '5';
  await xdotool('mousemove', '--window', windowId, '--sync', String(Math.round(x)), String(Math.round(y)));
  for (const key of keys) await xdotool('keydown', key);
  try {
    await xdotool('click', '--repeat', String(Math.abs(notches)), '--delay', '50', button);
  } finally {
    for (const key of keys.reverse()) await xdotool('keyup', key);
  }
}
