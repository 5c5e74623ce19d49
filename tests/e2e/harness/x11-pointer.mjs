// Turns the mouse wheel over a window as a user would, with xdotool through XTEST: the
// pointer moves to a point of the window, the modifier keys go down, the wheel turns one
// notch a step (XTEST, not events sent to the window, which toolkits may treat apart) (button 4 away from the user, 5 towards), and the keys come up again.
import { execFile } from 'node:child_process';
import { promisify } from 'node:util';
import { windowsOf } from './x11-windows.mjs';

const run = promisify(execFile);
const toolTimeoutMs = 10_000;
const xdotoolKeys = { Control: 'ctrl', Shift: 'shift', Alt: 'alt', Meta: 'super' };

async function xdotool(...args) {
  const { stdout } = await run('xdotool', args, { timeout: toolTimeoutMs });
  return stdout.trim();
}

// The process's main window: the largest of its windows on screen.
export async function mainWindowOf(pid) {
  const shown = (await windowsOf(pid)).filter((window) => window.mapState === 'IsViewable');
  if (shown.length === 0) throw new Error(`no window of process ${pid} on screen`);
  return shown.reduce((largest, window) => (window.width * window.height > largest.width * largest.height ? window : largest)).id;
}

export async function turnWheel(windowId, { x, y, notches, modifiers = [] }) {
  const keys = modifiers.map((key) => xdotoolKeys[key] ?? key);
  const button = notches < 0 ? '4' : '5';
  await xdotool('mousemove', '--window', windowId, String(Math.round(x)), String(Math.round(y)));
  for (const key of keys) await xdotool('keydown', key);
  try {
    await xdotool('click', '--repeat', String(Math.abs(notches)), '--delay', '50', button);
  } finally {
    for (const key of keys.reverse()) await xdotool('keyup', key);
  }
}
