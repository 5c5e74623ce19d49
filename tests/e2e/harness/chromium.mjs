// Headless Chromium from the system's package, driven by playwright-core,
// against the local static server.
import { chromium } from 'playwright-core';
import { withTimeout } from './bounded.mjs';
import { viewport } from './locations.mjs';
import { callExpression } from './page-source.mjs';
import { writeResultFile } from './result-files.mjs';
import { startStaticServer } from './static-server.mjs';
import { chromiumLanguage } from './system-language.mjs';

const executablePath = '/usr/bin/chromium';
const flags = [
  '--no-sandbox',
  '--disable-gpu',
  '--disable-quic',
  '--no-first-run',
  '--disable-background-networking',
  '--disable-component-update',
  '--disable-sync',
];
const actionTimeoutMs = 30_000;
const evaluateTimeoutMs = 120_000;

// Chromium logs nothing when an element's resource fails to load (an image that is
// really the fallback page, say); the host's recorder counts those, so this page does too.
function reportFailedLoads() {
  window.addEventListener(
    'error',
    (event) => {
      const source = event.target;
      if (source && source !== window) console.error(`Failed to load ${source.src || source.href || source.tagName}`);
    },
    true,
  );
}

class ChromiumPage {
  engine = 'chromium';
  #page;
  #origin;
  #errors = [];

  constructor(page, origin) {
    this.#page = page;
    this.#origin = origin;
    page.setDefaultTimeout(actionTimeoutMs);
    page.on('console', (message) => {
      if (message.type() === 'error') this.#errors.push({ level: 'error', text: message.text() });
    });
    page.on('pageerror', (error) => this.#errors.push({ level: 'error', text: error.message }));
  }

  url(relative) {
    return new URL(relative, this.#origin).href;
  }

  async goto(relative) {
    this.#errors = [];
    await this.#page.goto(this.url(relative), { waitUntil: 'load' });
  }

  evaluate(fn, ...args) {
    return withTimeout(this.#page.evaluate(callExpression(fn, args)), evaluateTimeoutMs, 'chromium evaluate');
  }

  click(selector) {
    return this.#page.click(selector);
  }

  press(key) {
    return this.#page.keyboard.press(key);
  }

  // Wheel notches of 100 pixels over the element's centre, with the modifiers held.
  async wheel(selector, { notches, modifiers = [] }) {
    const box = await this.#page.locator(selector).boundingBox();
    await this.#page.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
    for (const key of modifiers) await this.#page.keyboard.down(key);
    try {
      for (let notch = 0; notch < Math.abs(notches); notch++) await this.#page.mouse.wheel(0, Math.sign(notches) * 100);
    } finally {
      for (const key of [...modifiers].reverse()) await this.#page.keyboard.up(key);
    }
  }

  setInputFiles(selector, absolutePaths) {
    return this.#page.setInputFiles(selector, absolutePaths);
  }

  async screenshot(file) {
    await writeResultFile(file, await this.#page.screenshot());
  }

  async consoleErrors() {
    return [...this.#errors];
  }
}

// Playwright gives every launch a fresh temporary user-data dir and removes it on close.
export async function startChromiumEngine() {
  const server = await startStaticServer();
  const browser = await chromium.launch({
    executablePath,
    args: [...flags, `--lang=${chromiumLanguage()}`],
    headless: true,
    timeout: actionTimeoutMs,
  });
  return {
    async open() {
      const context = await browser.newContext({ viewport, locale: chromiumLanguage() });
      await context.addInitScript(reportFailedLoads);
      const page = new ChromiumPage(await context.newPage(), server.origin);
      return { page, close: () => context.close() };
    },
    async close() {
      try {
        await browser.close();
      } finally {
        await server.close();
      }
    },
  };
}
