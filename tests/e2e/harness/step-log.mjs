// What a page test is waiting for. Page operations and polls run as named steps, so that a
// test that runs out of time can say which step was waiting when the limit came, instead of
// only "timed out". Each test keeps its own log (async context), so a body that outlives its
// test cannot write into the next test's log.
import { AsyncLocalStorage } from 'node:async_hooks';

const current = new AsyncLocalStorage();

export function seconds(ms) {
  return `${Math.round(ms / 100) / 10} s`;
}

export class StepLimitExceeded extends Error {
  name = 'StepLimitExceeded';
}

class StepLog {
  #active = [];
  #last = null;
  #expired = null;

  async step(what, action) {
    this.throwIfExpired();
    const entry = { what, since: Date.now() };
    this.#active.push(entry);
    try {
      return await action();
    } finally {
      this.#active.splice(this.#active.indexOf(entry), 1);
      this.#last = { what, ended: Date.now() };
    }
  }

  // After the limit, whatever the test's body still starts fails at once, so that it stops.
  throwIfExpired() {
    if (this.#expired) throw this.#expired;
  }

  expire(error) {
    this.#expired = error;
  }

  // Outer steps first: a poll, then the page operation that it is in.
  describe(now = Date.now()) {
    if (this.#active.length) {
      const waiting = seconds(now - this.#active[0].since);
      return `while waiting for ${this.#active.map((entry) => entry.what).join(' › ')} (waiting ${waiting})`;
    }
    if (this.#last) return `outside any step; the last step, ${this.#last.what}, ended ${seconds(now - this.#last.ended)} before`;
    return 'before its first step';
  }
}

// Runs action as a step of the current test; outside a test it just runs it.
export function step(what, action) {
  const log = current.getStore();
  return log ? log.step(what, action) : action();
}

export function throwIfExpired() {
  current.getStore()?.throwIfExpired();
}

// body's result, or a StepLimitExceeded naming the waiting step once limitMs have passed.
export function withStepLimit(limitMs, body) {
  const log = new StepLog();
  let timer;
  const exceeded = new Promise((_, reject) => {
    timer = setTimeout(() => {
      const error = new StepLimitExceeded(`timed out after ${seconds(limitMs)} ${log.describe()}`);
      log.expire(error);
      reject(error);
    }, limitMs);
  });
  return Promise.race([current.run(log, body), exceeded]).finally(() => clearTimeout(timer));
}
