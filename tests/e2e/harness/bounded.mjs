// Every wait of the page-test rig goes through these two helpers, so that a
// stuck engine fails the test with a text instead of hanging the run.
import { step, throwIfExpired } from './step-log.mjs';

export function withTimeout(promise, ms, what) {
  let timer;
  const expired = new Promise((_, reject) => {
    timer = setTimeout(() => reject(new Error(`${what}: no answer within ${ms} ms`)), ms);
  });
  return Promise.race([promise, expired]).finally(() => clearTimeout(timer));
}

// A step of the running page test (step-log.mjs), named by what.
export function pollUntil(probe, { timeoutMs, intervalMs = 100, what }) {
  return step(what, async () => {
    const deadline = Date.now() + timeoutMs;
    for (;;) {
      const value = await probe();
      if (value) return value;
      if (Date.now() >= deadline) throw new Error(`${what}: not reached within ${timeoutMs} ms`);
      await new Promise((resolve) => setTimeout(resolve, intervalMs));
      throwIfExpired();
    }
  });
}

// The promise's value, or null when it has not settled within ms.
export function settledWithin(promise, ms) {
  let timer;
  const expired = new Promise((resolve) => {
    timer = setTimeout(resolve, ms, null);
  });
  return Promise.race([promise, expired]).finally(() => clearTimeout(timer));
}
