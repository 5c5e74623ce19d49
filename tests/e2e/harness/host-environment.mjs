// What every start of the desktop host needs: the built test binary and an X display.
import { mkdtempSync, rmSync } from 'node:fs';
import { access, constants } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { hostBinary } from './locations.mjs';
import { languageEnvironment } from './system-language.mjs';

export async function requireHostBinary() {
  try {
    await access(hostBinary, constants.X_OK);
  } catch (error) {
    throw new Error(
      `host binary ${hostBinary} is missing (${error.code}): build it with ` +
        '`cmake -S . -B build/test -DBRV_AUTOMATION=ON && cmake --build build/test -j8`, ' +
        'or run only Chromium with BRV_ENGINES=chromium',
    );
  }
}

// The web view keeps local storage in the user's data folder, which every checkout's host
// tests would share with each other and with earlier files: each test file's hosts get a
// folder of their own, removed when the file's process ends.
let dataHome = null;

function ownDataHome() {
  if (!dataHome) {
    dataHome = mkdtempSync(path.join(tmpdir(), 'brv-host-data-'));
    process.on('exit', () => rmSync(dataHome, { recursive: true, force: true }));
  }
  return dataHome;
}

// The accessibility bus is not there under Xvfb; without this GTK waits for it. The
// desktop language is the test file's choice.
export function hostEnvironment() {
  if (!process.env.DISPLAY) {
    throw new Error('the host engine needs an X display: run the tests under xvfb-run -a -s "-screen 0 1920x1080x24"');
  }
  return { ...languageEnvironment(process.env), NO_AT_BRIDGE: '1', XDG_DATA_HOME: ownDataHome() };
}
