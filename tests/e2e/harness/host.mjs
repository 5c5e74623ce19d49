// The real desktop host driven over WebDriver: started by WebKitWebDriver, or started here
// with WebKitWebDriver attached to it.
import { pollUntil } from './bounded.mjs';
import { startGroup } from './child-process.mjs';
import { hostEnvironment, requireHostBinary } from './host-environment.mjs';
import { acquireHostSlot } from './host-slot.mjs';
import { hostAppRoot, hostBinary } from './locations.mjs';
import { callExpression } from './page-source.mjs';
import { childRunning } from './process-tree.mjs';
import { writeResultFile } from './result-files.mjs';
import { WebDriverError, createSession } from './webdriver-client.mjs';
import { freePort, startWebKitDriver } from './webkit-driver.mjs';
import { mainWindowOf, turnWheel } from './x11-pointer.mjs';

// The driver waits for the host without limit; these bound the start and each script.
const sessionTimeoutMs = 30_000;
const scriptTimeoutMs = 120_000;
const pageLoadTimeoutMs = 30_000;

const timeouts = { script: scriptTimeoutMs, pageLoad: pageLoadTimeoutMs, implicit: 0 };

function capabilitiesFor(binary) {
  return { browserName: 'Brelvane', 'webkitgtk:browserOptions': { binary, args: ['--automation'] }, timeouts };
}

// A page function runs in two steps: a synchronous script starts it and parks its outcome
// on the window, and short synchronous scripts poll for that outcome, so a long page
// function never holds a WebDriver request open. A rejection is parked as data too, since
// a rejected promise reaches WebDriver only as a generic script error.
const outcomeSlot = '__brvEvaluation';
let evaluations = 0;
const documentMark = '__brvDocument';
let documents = 0;

function startScript(fn, args, id) {
  return `const slots = (window.${outcomeSlot} ??= {});
slots[${id}] = null;
Promise.resolve()
  .then(() => ${callExpression(fn, args)})
  .then(
    (value) => { slots[${id}] = { value: value === undefined ? null : value }; },
    (error) => { slots[${id}] = { error: error instanceof Error ? error.name + ': ' + error.message : String(error) }; },
  );
return true;`;
}

function pollScript(id) {
  return `const slots = window.${outcomeSlot};
if (!slots || !(${id} in slots)) return { error: 'the page was replaced before the function settled' };
const outcome = slots[${id}];
if (!outcome) return null;
delete slots[${id}];
// Handed over as JSON text: the page's own serialisation, not the driver's.
return JSON.stringify(outcome);`;
}

// WebDriver's code points for the named keys that the page tests press.
const webDriverKeys = { ArrowDown: '\uE015', ArrowUp: '\uE013', Enter: '\uE007', Escape: '\uE00C', Tab: '\uE004', Space: ' ' };

class HostPage {
  engine = 'host';

  constructor(session, hostPid) {
    // Host-only checks (window, process) reach past the common page API through these.
    this.session = session;
    this.hostPid = hostPid;
  }

  url(relative) {
    return new URL(relative, hostAppRoot).href;
  }

  // On a loaded machine WebKitWebDriver can answer a navigation before the new document has
  // finished loading: the next script then meets the old document, or a new one whose module
  // scripts have not run (an editor that the page hides again, a key menu not yet filled). So
  // the old document is marked first, and the navigation is done once a document without the
  // mark has finished loading.
  async goto(relative) {
    documents += 1;
    const mark = documents;
    await this.session.executeSync(`window.${documentMark} = ${mark}; return true;`);
    await this.session.navigate(this.url(relative));
    await pollUntil(() => this.session.executeSync(`return window.${documentMark} !== ${mark} && document.readyState === 'complete';`), {
      timeoutMs: pageLoadTimeoutMs,
      intervalMs: 20,
      what: `${relative} loaded in the host`,
    });
  }

  async evaluate(fn, ...args) {
    evaluations += 1;
    const id = evaluations;
    await this.session.executeSync(startScript(fn, args, id));
    const outcome = await pollUntil(async () => {
      const polled = await this.session.executeSync(pollScript(id));
      return typeof polled === 'string' ? JSON.parse(polled) : polled;
    }, {
      timeoutMs: scriptTimeoutMs,
      intervalMs: 20,
      what: 'the page function in the host',
    });
    if ('error' in outcome) throw new Error(`page function failed in the host: ${outcome.error}`);
    return outcome.value;
  }

  async click(selector) {
    await this.session.clickElement(await this.session.findElement(selector));
  }

  // One key pressed and released where the focus is.
  async press(key) {
    const value = webDriverKeys[key] ?? key;
    await this.session.performActions([
      { type: 'key', id: 'keyboard', actions: [{ type: 'keyDown', value }, { type: 'keyUp', value }] },
    ]);
  }

  // Real wheel notches from the X server over the element's centre, with the modifiers held.
  async wheel(selector, { notches, modifiers = [] }) {
    const centre = await this.evaluate((target) => {
      const box = document.querySelector(target).getBoundingClientRect();
      return { x: box.left + box.width / 2, y: box.top + box.height / 2 };
    }, selector);
    await turnWheel(await mainWindowOf(this.hostPid), { ...centre, notches, modifiers });
  }

  async setInputFiles(selector, absolutePaths) {
    await this.session.sendKeysToElement(await this.session.findElement(selector), absolutePaths.join('\n'));
  }

  async screenshot(file) {
    await writeResultFile(file, await this.session.screenshot());
  }

  async consoleErrors() {
    const records = await this.evaluate(() => window.__brvConsole ?? null);
    if (!Array.isArray(records)) {
      throw new Error('window.__brvConsole is missing: the host was not built with -DBRV_AUTOMATION=ON');
    }
    return records.filter((record) => record.level === 'error');
  }
}

async function startSession(driver, binary) {
  try {
    const session = await createSession(driver.baseUrl, capabilitiesFor(binary), sessionTimeoutMs);
    const hostPid = await pollUntil(() => childRunning(driver.pid, binary), {
      timeoutMs: 5_000,
      what: 'finding the host process under the driver',
    });
    return { session, hostPid };
  } catch (error) {
    throw new Error(`the host did not start a WebDriver session: ${error.message}\n--- driver and host output ---\n${driver.output()}`, {
      cause: error,
    });
  }
}

// binary and extraEnv let a test run another copy of the host, or set its test settings;
// cwd, its working folder (the folder its save dialog opens in).
export async function startHostEngine({ binary = hostBinary, extraEnv = {}, cwd = undefined } = {}) {
  await requireHostBinary();
  const env = { ...hostEnvironment(), ...extraEnv };
  const slot = await acquireHostSlot();
  let driver = null;
  try {
    driver = await startWebKitDriver(env, { cwd });
    const { session, hostPid } = await startSession(driver, binary);
    const page = new HostPage(session, hostPid);
    return {
      open: async () => ({ page, close: async () => {} }),
      // What the driver and the host wrote, for failure messages.
      output: () => driver.output(),
      // Stopping the driver's process group ends the host with it, whatever state the
      // session is in; ending the session politely is a test of its own.
      async close() {
        try {
          await driver.stop();
        } finally {
          await slot.release();
        }
      },
    };
  } catch (error) {
    await driver?.stop();
    await slot.release();
    throw error;
  }
}

// The host started by the test itself, with its inspector server open, and WebKitWebDriver
// attached to it. WebKitWebDriver deletes a session whose page's web process ended; the host
// lives on, and attach() opens a new session on the same window.
export async function startAttachedHost() {
  await requireHostBinary();
  const address = `127.0.0.1:${await freePort()}`;
  const env = { ...hostEnvironment(), WEBKIT_INSPECTOR_SERVER: address };
  const slot = await acquireHostSlot();
  let host = null;
  let driver = null;
  try {
    host = await startGroup(hostBinary, ['--automation'], env);
    driver = await startWebKitDriver(env, { extraArgs: [`--target=${address}`] });
    const described = () => `--- driver output ---\n${driver.output()}\n--- host output ---\n${host.output()}`;
    // The driver refuses a session until the host's inspector server listens.
    const session = () =>
      pollUntil(
        async () => {
          if (host.status()) throw new Error(`the host ended with ${JSON.stringify(host.status())}`);
          try {
            return await createSession(driver.baseUrl, { timeouts }, sessionTimeoutMs);
          } catch (error) {
            if (error instanceof WebDriverError && error.error === 'session not created') return null;
            throw error;
          }
        },
        { timeoutMs: sessionTimeoutMs, what: `a WebDriver session on the host at ${address}` },
      ).catch((error) => {
        throw new Error(`${error.message}\n${described()}`, { cause: error });
      });
    return {
      pid: host.pid,
      attach: async () => new HostPage(await session(), host.pid),
      output: described,
      async close() {
        try {
          await driver.stop();
          await host.stop();
        } finally {
          await slot.release();
        }
      },
    };
  } catch (error) {
    await driver?.stop();
    await host?.stop();
    await slot.release();
    throw error;
  }
}
