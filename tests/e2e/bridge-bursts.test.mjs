// Bursts of bridge calls that the page does not wait for one by one, in the real host: every
// call is answered once, with its own answer, and the host lives on. Answers made in a
// JavaScript context of the host's own once took the host down within a few such bursts.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { selectedEngines } from './harness/engines.mjs';
import { startHostEngine } from './harness/host.mjs';
import { probePage } from './harness/locations.mjs';

const skip = !selectedEngines().includes('host') && 'the bridge is the host\'s own';
const rounds = 6;
const callsPerBurst = 10_000;
const testTimeoutMs = 600_000;

let engine;
let page;

before(async () => {
  if (skip) return;
  engine = await startHostEngine();
  ({ page } = await engine.open());
  await page.goto(probePage);
});

after(async () => {
  await engine?.close();
});

const commands = ['automation_echo', 'automation_fail'];

// One burst: all calls started at once, then awaited together. Each call carries a value of
// its own, which its answer must give back: the echo resolves with its argument, the failing
// command rejects with its text. Answers the count of calls settled with their own answer,
// the first few that were not, and the burst's duration.
function burst(command, round) {
  return page.evaluate(async (command, round, count) => {
    const echo = command === 'automation_echo';
    const sentValue = (index) => `${round}:${index}`;
    const isOwn = (outcome, sent) =>
      echo
        ? outcome.status === 'fulfilled' && outcome.value?.i === sent && Object.keys(outcome.value).length === 1
        : outcome.status === 'rejected' && outcome.reason === sent;
    const started = performance.now();
    const calls = [];
    for (let index = 0; index < count; index += 1) {
      calls.push(window.__BRV_SHELL__.invoke(command, echo ? { i: sentValue(index) } : { text: sentValue(index) }));
    }
    const outcomes = await Promise.allSettled(calls);
    const milliseconds = Math.round(performance.now() - started);
    const wrong = [];
    outcomes.forEach((outcome, index) => {
      if (!isOwn(outcome, sentValue(index))) wrong.push({ index, outcome });
    });
    return { answered: outcomes.length - wrong.length, wrong: wrong.slice(0, 3), milliseconds };
  }, command, round, callsPerBurst);
}

describe('bursts of bridge calls in the host', { skip, timeout: testTimeoutMs }, () => {
  for (const command of commands) {
    test(`${rounds} bursts of ${callsPerBurst} ${command} calls are each answered with their own answer`, { timeout: testTimeoutMs }, async (t) => {
      for (let round = 1; round <= rounds; round += 1) {
        let result;
        try {
          result = await burst(command, round);
        } catch (error) {
          throw new Error(`burst ${round} of ${command} failed: ${error.message}\n--- host output ---\n${engine.output().slice(-4000)}`, { cause: error });
        }
        t.diagnostic(`burst ${round}: ${result.answered} of ${callsPerBurst} answered with their own answer in ${result.milliseconds} ms`);
        assert.deepEqual({ answered: result.answered, wrong: result.wrong }, { answered: callsPerBurst, wrong: [] }, `burst ${round}`);
      }
      assert.deepEqual(await page.evaluate(() => window.__BRV_SHELL__.invoke('automation_echo', { still: 'here' })), { still: 'here' });
      assert.doesNotThrow(() => process.kill(page.hostPid, 0), 'the host still runs');
    });
  }
});
