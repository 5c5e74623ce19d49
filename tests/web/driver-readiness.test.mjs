// The page tests' wait for WebKitWebDriver: a slow, refusing or not-yet-ready driver is asked
// again until the deadline, and only a driver that ended stops the wait at once.
import assert from 'node:assert/strict';
import http from 'node:http';
import { after, test } from 'node:test';
import { waitForDriverReady } from '../e2e/harness/driver-readiness.mjs';

const probeTimeoutMs = 200;

const answers = {
  silent: () => {},
  notJson: (response) => response.end('<html>starting</html>'),
  notReady: (response) => response.end(JSON.stringify({ value: { ready: false, message: 'busy' } })),
  failing: (response) => {
    response.statusCode = 500;
    response.end(JSON.stringify({ value: { error: 'unknown error', message: 'still starting' } }));
  },
  ready: (response) => response.end(JSON.stringify({ value: { ready: true, message: '' } })),
};

const servers = [];
after(() => {
  for (const server of servers) {
    server.closeAllConnections();
    server.close();
  }
});

// A status server that gives the scripted answers in turn and then the last one for ever.
function fakeDriver(script) {
  const server = http.createServer((request, response) => {
    assert.equal(`${request.method} ${request.url}`, 'GET /status');
    answers[script[Math.min(server.requests, script.length - 1)]](response);
    server.requests += 1;
  });
  server.requests = 0;
  servers.push(server);
  return server;
}

async function listening(server) {
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  return `http://127.0.0.1:${server.address().port}/`;
}

const running = () => null;

for (const { before, script } of [
  { before: 'probes that get no answer in time', script: ['silent', 'silent', 'ready'] },
  { before: 'an answer that is not JSON', script: ['notJson', 'ready'] },
  { before: 'answers of not ready', script: ['notReady', 'notReady', 'ready'] },
  { before: 'an error answer', script: ['failing', 'ready'] },
]) {
  test(`the start waits through ${before} until the driver is ready`, async () => {
    const server = fakeDriver(script);
    const answer = await waitForDriverReady(await listening(server), {
      exitStatus: running,
      timeoutMs: 20_000,
      probeTimeoutMs,
      what: 'the fake driver ready',
    });
    assert.equal(answer.ready, true);
    assert.equal(server.requests, script.length);
  });
}

test('the start waits through refused connections until the driver listens', async () => {
  const server = fakeDriver(['ready']);
  const baseUrl = await listening(server);
  await new Promise((resolve) => server.close(resolve));
  let checks = 0;
  const answer = await waitForDriverReady(baseUrl, {
    // The port opens only after a few refused probes.
    exitStatus: () => {
      checks += 1;
      if (checks === 3) server.listen(new URL(baseUrl).port, '127.0.0.1');
      return null;
    },
    timeoutMs: 20_000,
    probeTimeoutMs,
    what: 'the fake driver ready',
  });
  assert.equal(answer.ready, true);
  assert.ok(checks >= 3, `checks ${checks}`);
});

for (const { stays, script, lastFailure } of [
  { stays: 'silent', script: ['silent'], lastFailure: /the last status probe: GET status: no answer within 200 ms$/ },
  { stays: 'not ready', script: ['notJson', 'notReady'], lastFailure: /the last status probe: GET status answered not ready: .*"busy"/ },
]) {
  test(`a driver that stays ${stays} fails the start at the deadline with its last probe's failure`, async () => {
    const server = fakeDriver(script);
    await assert.rejects(
      waitForDriverReady(await listening(server), { exitStatus: running, timeoutMs: 1_000, probeTimeoutMs, what: 'the fake driver ready' }),
      (error) => {
        assert.match(error.message, /^the fake driver ready: not reached within 1000 ms; /);
        assert.match(error.message, lastFailure);
        return true;
      },
    );
    assert.ok(server.requests >= 2, `requests ${server.requests}`);
  });
}

test('a driver that ended fails the start at once with its exit status', async () => {
  const server = fakeDriver(['silent']);
  const baseUrl = await listening(server);
  const timeoutMs = 60_000;
  const started = Date.now();
  let checks = 0;
  await assert.rejects(
    waitForDriverReady(baseUrl, {
      exitStatus: () => (++checks > 1 ? { code: 1, signal: null } : null),
      timeoutMs,
      probeTimeoutMs,
      what: 'the fake driver ready',
    }),
    /: the fake driver ready: the driver ended at start: \{"code":1,"signal":null\}$/,
  );
  assert.ok(Date.now() - started < timeoutMs / 2, 'ended long before the deadline');
  assert.equal(server.requests, 1);
});
