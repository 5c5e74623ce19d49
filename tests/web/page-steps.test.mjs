// The page tests' step record: a test that runs out of time names the step that was waiting,
// and its body stops at its next step.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { pollUntil } from '../e2e/harness/bounded.mjs';
import { recordedPage } from '../e2e/harness/page-steps.mjs';
import { StepLimitExceeded, withStepLimit } from '../e2e/harness/step-log.mjs';

const never = () => new Promise(() => {});

// Every operation of the common page API never settles, except goto; private state checks
// that the operations still run on the page itself.
class StuckPage {
  engine = 'fake';
  #visited = [];
  async goto(relative) {
    this.#visited.push(relative);
  }
  visited() {
    return [...this.#visited];
  }
}
for (const name of ['evaluate', 'click', 'press', 'wheel', 'setInputFiles', 'screenshot', 'consoleErrors']) StuckPage.prototype[name] = never;

const limitMs = 200;
const literal = (text) => text.replace(/[.*+?^${}()|[\]\\]/g, '\\$&');

function rejectsNaming(promise, pattern) {
  return assert.rejects(promise, (error) => {
    assert.ok(error instanceof StepLimitExceeded, error.stack);
    assert.match(error.message, pattern);
    return true;
  });
}

for (const { operation, run, named } of [
  {
    operation: 'goto then a poll over evaluate',
    run: async (page) => {
      await page.goto('app/index.html');
      await pollUntil(() => page.evaluate(function exportFinished() {}), { timeoutMs: 60_000, what: 'the export finished' });
    },
    named: 'the export finished › evaluate exportFinished',
  },
  { operation: 'evaluate of an arrow function', run: (page) => page.evaluate((a) => document.title + a, 1), named: 'evaluate (a) => document.title + a' },
  { operation: 'click', run: (page) => page.click('#apply'), named: 'click #apply' },
  { operation: 'press', run: (page) => page.press('Space'), named: 'press Space' },
  { operation: 'wheel', run: (page) => page.wheel('canvas', { notches: -2 }), named: 'wheel -2 notches over canvas' },
  { operation: 'setInputFiles', run: (page) => page.setInputFiles('#files', ['/tmp/a.wav']), named: 'setInputFiles #files' },
  { operation: 'screenshot', run: (page) => page.screenshot('shots/a.png'), named: 'screenshot shots/a.png' },
  { operation: 'consoleErrors', run: (page) => page.consoleErrors(), named: 'consoleErrors' },
]) {
  test(`a test stuck in ${operation} is named at the limit`, async () => {
    const page = recordedPage(new StuckPage());
    await rejectsNaming(
      withStepLimit(limitMs, () => run(page)),
      new RegExp(`^timed out after 0.2 s while waiting for ${literal(named)} \\(waiting \\d+(\\.\\d)? s\\)$`),
    );
  });
}

test('a test busy outside any step names its last step', async () => {
  const page = recordedPage(new StuckPage());
  await rejectsNaming(
    withStepLimit(limitMs, async () => {
      await page.goto('app/index.html');
      await never();
    }),
    /^timed out after 0.2 s outside any step; the last step, goto app\/index.html, ended \d+(\.\d)? s before$/,
  );
});

test('a body that outlived its limit stops at its next step', { timeout: 20_000 }, async () => {
  const page = recordedPage({ evaluate: async () => null });
  let body;
  const limited = withStepLimit(limitMs, () => {
    body = pollUntil(() => page.evaluate(() => window.never), { timeoutMs: 60_000, intervalMs: 10, what: 'a state never reached' });
    return body;
  });
  const reason = await limited.catch((error) => error);
  assert.match(reason.message, /while waiting for a state never reached/);
  await assert.rejects(body, (error) => error === reason);
});

test('within the limit the body gives its result or its own error, and the page stays the page', async () => {
  const stuck = new StuckPage();
  const page = recordedPage(stuck);
  assert.equal(
    await withStepLimit(10_000, async () => {
      await page.goto('probe.html');
      return `${page.engine}:${page.visited().join()}`;
    }),
    'fake:probe.html',
  );
  const own = new RangeError('own failure');
  await assert.rejects(
    withStepLimit(10_000, async () => {
      await page.goto('second.html');
      throw own;
    }),
    (error) => error === own,
  );
  assert.deepEqual(stuck.visited(), ['probe.html', 'second.html']);
});
