// One line registers a page test for every engine:
//   forEachEngine('title is shown', async (page) => { ... });
// The page offers the same API in each engine: engine ('chromium' or 'host'), url(relative),
// goto(relative), evaluate(fn, ...jsonArgs), click(selector), press(key) (a key name such as
// 'ArrowDown', 'Enter', 'Space', 'Escape', 'Tab', pressed where the focus is),
// wheel(selector, {notches, modifiers}) (mouse wheel notches over the element's centre,
// negative away from the user, with modifier keys such as 'Control' or 'Shift' held),
// setInputFiles(selector, paths),
// screenshot(file) (its folder made when missing) and consoleErrors(); paths are relative
// to the app root. The host's page also carries its WebDriver session and hostPid for
// checks of the window and the process.
// Each engine starts once per test file, on its first test, and closes after the last.
// BRV_ENGINES=chromium (or host, or chromium,host) limits a run to the named engines;
// { engines: ['host'] } as third argument registers a test for the host only; { skip: reason }
// skips it in every engine with that reason.
// useSystemLanguage('en-US') from system-language.mjs, called before a file's first test,
// starts both engines in that desktop language (German otherwise).
// A test that runs longer than stepLimitMs fails with the step it was waiting for (step-log.mjs),
// and its engine is closed, so that the next test starts a fresh one.
import { after, test } from 'node:test';
import { startChromiumEngine } from './chromium.mjs';
import { startHostEngine } from './host.mjs';
import { recordedPage } from './page-steps.mjs';
import { StepLimitExceeded, step, withStepLimit } from './step-log.mjs';

const starters = { chromium: startChromiumEngine, host: startHostEngine };
const engineNames = Object.keys(starters);
// Room for the longest tests: two real analyses, each given as long as the page gives one
// (analysis-waits.mjs), besides their other steps.
const stepLimitMs = 600_000;
// node:test's own limit, a last resort: room for closing the engine after the step limit.
const testTimeoutMs = stepLimitMs + 60_000;

export function selectedEngines() {
  const setting = process.env.BRV_ENGINES;
  if (!setting) return engineNames;
  const names = setting.split(',').map((name) => name.trim()).filter(Boolean);
  const unknown = names.filter((name) => !engineNames.includes(name));
  if (unknown.length) throw new Error(`BRV_ENGINES names unknown engines ${unknown.join(', ')}; known: ${engineNames.join(', ')}`);
  return names;
}

// A failed start is kept, so that the file's other tests fail at once with the same error:
// the start waits out a slow machine itself, so trying again would only fail again, slowly.
const running = new Map();

async function engine(name) {
  const kept = running.get(name);
  if (kept?.failure) {
    throw new Error(`the ${name} engine failed to start in an earlier test of this file: ${kept.failure.message}`, { cause: kept.failure });
  }
  if (kept) return kept.promise;
  const entry = { started: null, failure: null };
  entry.promise = starters[name]().then(
    (started) => (entry.started = started),
    (error) => {
      entry.failure = error;
      throw error;
    },
  );
  running.set(name, entry);
  return entry.promise;
}

// A test that ran out of time may still be using its engine; the engine is closed, and a
// start still under way is closed once it ends.
async function discardEngine(name) {
  const entry = running.get(name);
  if (!entry) return;
  running.delete(name);
  if (entry.started) return entry.started.close();
  entry.promise.then(
    (started) => started.close().catch((error) => console.error(`closing the ${name} engine started too late failed: ${error.message}`)),
    () => {},
  );
}

async function runOnEngine(engineName, fn) {
  const { page, close } = await step(`starting the ${engineName} engine`, async () => (await engine(engineName)).open());
  try {
    await fn(recordedPage(page));
  } finally {
    await close();
  }
}

export async function closeEngines() {
  const entries = [...running.values()];
  running.clear();
  const failures = [];
  for (const { started } of entries) {
    if (!started) continue;
    try {
      await started.close();
    } catch (error) {
      failures.push(error);
    }
  }
  if (failures.length) {
    throw new AggregateError(failures, `closing the page engines failed: ${failures.map((error) => error.message).join('; ')}`);
  }
}

after(closeEngines);

export function forEachEngine(name, fn, { engines = engineNames, skip: skipReason = false } = {}) {
  const selected = selectedEngines();
  for (const engineName of engines) {
    if (!starters[engineName]) throw new Error(`forEachEngine: unknown engine ${engineName}`);
    const skip = skipReason || (!selected.includes(engineName) && `not in BRV_ENGINES=${process.env.BRV_ENGINES}`);
    test(`${name} [${engineName}]`, { skip, timeout: testTimeoutMs }, async () => {
      try {
        await withStepLimit(stepLimitMs, () => runOnEngine(engineName, fn));
      } catch (error) {
        if (error instanceof StepLimitExceeded) {
          await discardEngine(engineName).catch((closeError) => {
            error.message += `; closing the ${engineName} engine afterwards failed: ${closeError.message}`;
          });
        }
        throw error;
      }
    });
  }
}
