// The host's GTK save dialog, answered from the X server as the user would.
import { focus, pressKeys, typeText, visibleWindowOwnedBy, visibleWindowTitled, windowGone } from './harness/x11-keyboard.mjs';

// Waits for the dialog titled title, answers it with answer (given the dialog's window) and
// waits until it has closed.
export async function answerSaveDialog(title, answer) {
  const dialog = await visibleWindowTitled(title);
  await focus(dialog);
  await answer(dialog);
  await windowGone(dialog);
}

// An answer that types file as the chosen path and confirms it; for a file that exists, GTK's
// question whether to replace it is answered yes.
export function chooseFile(file, { replacing = false } = {}) {
  return async (dialog) => {
    await pressKeys('ctrl+a');
    await typeText(file);
    await pressKeys('Return');
    if (!replacing) return;
    const question = await visibleWindowOwnedBy(dialog);
    await focus(question);
    await pressKeys('Return');
  };
}
