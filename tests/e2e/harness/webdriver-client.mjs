// A plain W3C WebDriver client over fetch: only the commands the page tests use.
const elementKey = 'element-6066-11e4-a52e-4f735466cecf';
const commandTimeoutMs = 60_000;

export class WebDriverError extends Error {
  constructor(command, error, message) {
    super(`${command}: ${error}: ${message}`);
    this.name = 'WebDriverError';
    this.error = error;
  }
}

async function call(baseUrl, method, path, body, timeoutMs = commandTimeoutMs) {
  const command = `${method} ${path}`;
  let response;
  try {
    response = await fetch(new URL(path, baseUrl), {
      method,
      headers: body === undefined ? {} : { 'content-type': 'application/json; charset=utf-8' },
      body: body === undefined ? undefined : JSON.stringify(body),
      signal: AbortSignal.timeout(timeoutMs),
    });
  } catch (error) {
    if (error.name === 'TimeoutError') throw new Error(`${command}: no answer within ${timeoutMs} ms`, { cause: error });
    throw new Error(`${command}: ${error.message}`, { cause: error });
  }
  const text = await response.text();
  let payload;
  try {
    payload = JSON.parse(text);
  } catch {
    throw new Error(`${command}: HTTP ${response.status} with a body that is not JSON: ${text.slice(0, 300)}`);
  }
  const value = payload?.value;
  if (!response.ok || (value && typeof value === 'object' && 'error' in value)) {
    throw new WebDriverError(command, value?.error ?? `HTTP ${response.status}`, value?.message ?? text.slice(0, 300));
  }
  return value;
}

export class WebDriverSession {
  #baseUrl;
  #prefix;

  constructor(baseUrl, id, capabilities) {
    this.#baseUrl = baseUrl;
    this.#prefix = `session/${id}`;
    this.id = id;
    this.capabilities = capabilities;
  }

  #call(method, path, body, timeoutMs) {
    return call(this.#baseUrl, method, path ? `${this.#prefix}/${path}` : this.#prefix, body, timeoutMs);
  }

  setTimeouts(timeouts) {
    return this.#call('POST', 'timeouts', timeouts);
  }

  navigate(url) {
    return this.#call('POST', 'url', { url });
  }

  currentUrl() {
    return this.#call('GET', 'url');
  }

  title() {
    return this.#call('GET', 'title');
  }

  executeSync(script, args = []) {
    return this.#call('POST', 'execute/sync', { script, args });
  }

  async findElement(selector) {
    const found = await this.#call('POST', 'element', { using: 'css selector', value: selector });
    return found[elementKey];
  }

  clickElement(elementId) {
    return this.#call('POST', `element/${elementId}/click`, {});
  }

  sendKeysToElement(elementId, text) {
    return this.#call('POST', `element/${elementId}/value`, { text });
  }

  performActions(actions) {
    return this.#call('POST', 'actions', { actions });
  }

  windowRect() {
    return this.#call('GET', 'window/rect');
  }

  setWindowRect(rect) {
    return this.#call('POST', 'window/rect', rect);
  }

  windowHandles() {
    return this.#call('GET', 'window/handles');
  }

  async screenshot() {
    return Buffer.from(await this.#call('GET', 'screenshot'), 'base64');
  }

  delete() {
    return this.#call('DELETE', '');
  }
}

export function driverStatus(baseUrl, timeoutMs) {
  return call(baseUrl, 'GET', 'status', undefined, timeoutMs);
}

export async function createSession(baseUrl, capabilities, timeoutMs) {
  const created = await call(baseUrl, 'POST', 'session', { capabilities: { alwaysMatch: capabilities } }, timeoutMs);
  return new WebDriverSession(baseUrl, created.sessionId, created.capabilities);
}
