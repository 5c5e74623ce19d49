// What every start of the desktop host needs: the built test binary, an X display and a
// runtime folder.
import { mkdtempSync, rmSync } from 'node:fs';
import { access, constants } from 'node:fs/promises';
import os from 'node:os';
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

const runtimeDirs = [];
process.once('exit', () => {
  for (const dir of runtimeDirs) rmSync(dir, { recursive: true, force: true });
});

// A fresh runtime folder (mode 0700, as mkdtemp makes it), removed when the test process
// ends. The host keeps its single-instance socket there, so a host only meets the starts
// that share its folder: never a host of another test file or another checkout. The web
// view's data (local storage) and cache live in it too, so that hosts running side by
// side never write each other's storage.
export function privateRuntimeDir() {
  const dir = mkdtempSync(path.join(os.tmpdir(), 'brelvane-runtime-'));
  runtimeDirs.push(dir);
  return dir;
}

// The accessibility bus is not there under Xvfb; without this GTK waits for it. The
// desktop language is the test file's choice.
export function hostEnvironment(runtimeDir = privateRuntimeDir()) {
  if (!process.env.DISPLAY) {
    throw new Error('the host engine needs an X display: run the tests under xvfb-run -a -s "-screen 0 1920x1080x24 -noreset"');
  }
  return {
    ...languageEnvironment(process.env),
    NO_AT_BRIDGE: '1',
    // Xvfb offers GL only through Mesa's software rasterizer, which crashes now and then in
    // the web view's GPU painting threads (SkiaGPUWorker in swrast_dri.so, in the kernel log)
    // and takes the page with it: WebDriver then answers "Could not parse script result" or
    // "session deleted because of page crash". The web view paints on the CPU here instead.
    WEBKIT_SKIA_ENABLE_CPU_RENDERING: '1',
    XDG_RUNTIME_DIR: runtimeDir,
    XDG_DATA_HOME: path.join(runtimeDir, 'data'),
    XDG_CACHE_HOME: path.join(runtimeDir, 'cache'),
  };
}
