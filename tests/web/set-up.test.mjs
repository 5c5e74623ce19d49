// scripts/setup.sh up to its first real work, with the package manager and Node.js replaced by
// stand-ins on the PATH: it waits for a held package manager, refuses an old Node.js, and ends
// every failure with one line naming the step and the reason.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { chmodSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { test } from 'node:test';
import { root } from '../../scripts/front-end/paths.mjs';

const refusal = 'Could not get lock /var/lib/apt/lists/lock. It is held by process 4242 (apt-get)';

// Each stand-in logs its arguments (npm and node fail rather than touch the checkout); apt-get refuses `update` for the lists lock the first
// FAKE_REFUSALS times and fails `install` with FAKE_INSTALL_ERROR when set.
const standIns = {
  node: `[ "$1" = --version ] && { echo "$FAKE_NODE_VERSION"; exit 0; }
echo "node $*" >> "$FAKE_LOG"; exit 99`,
  'dpkg-query': `shift 2; for package in "$@"; do [ "$package" = "$FAKE_MISSING" ] || echo "$package installed"; done`,
  'apt-get': `echo "apt-get $*" >> "$FAKE_LOG"
case " $* " in
  *' update '*)
    count=$(grep -c ' update ' "$FAKE_LOG")
    if [ "$count" -le "$FAKE_REFUSALS" ]; then
      echo "E: ${refusal}" >&2; echo "E: Unable to lock directory /var/lib/apt/lists/" >&2; exit 100
    fi ;;
  *' install '*) [ -z "$FAKE_INSTALL_ERROR" ] || { echo "E: $FAKE_INSTALL_ERROR" >&2; exit 100; } ;;
esac`,
  npm: 'echo "npm $*" >> "$FAKE_LOG"; exit 98',
  sudo: 'exec "$@"',
};

function runSetUp(environment) {
  const dir = mkdtempSync(path.join(os.tmpdir(), 'brv-set-up-'));
  try {
    for (const [name, body] of Object.entries(standIns)) {
      writeFileSync(path.join(dir, name), `#!/bin/sh\n${body}\n`);
      chmodSync(path.join(dir, name), 0o755);
    }
    const log = path.join(dir, 'calls.log');
    writeFileSync(log, '');
    const result = spawnSync('bash', [path.join(root, 'scripts/setup.sh'), 'test'], {
      encoding: 'utf8',
      env: {
        ...process.env,
        PATH: `${dir}:${process.env.PATH}`,
        FAKE_LOG: log,
        FAKE_MISSING: '',
        FAKE_REFUSALS: '0',
        FAKE_INSTALL_ERROR: '',
        ...environment,
      },
    });
    const lastLine = result.stderr.trimEnd().split('\n').at(-1);
    return { ...result, lastLine, calls: readFileSync(log, 'utf8').trimEnd().split('\n').filter(Boolean) };
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
}

const installing = 'set-up failed: installing system packages (apt-get): xauth: ';
const oldNode = 'set-up failed: checking Node.js: Brelvane needs Node.js 20 or newer; this machine has v18.19.0';

test('set-up stops with the Node.js version it needs, and names any later step that fails', () => {
  const cases = [
    { node: 'v18.19.0', lastLine: oldNode },
    { node: 'v20.0.0', lastLine: 'set-up failed: producing the vendored front-end files (scripts/vendor.mjs): exit status 99 (see the messages above)' },
  ];
  for (const { node, lastLine } of cases) {
    const result = runSetUp({ FAKE_NODE_VERSION: node });
    assert.notEqual(result.status, 0, node);
    assert.ok(result.lastLine.startsWith(lastLine), `${node}: ${result.lastLine}`);
    assert.ok(!result.calls.some((call) => call.startsWith('apt-get')), `${node}: nothing was missing, yet apt-get ran`);
  }
});

test('set-up waits while another program holds the package manager, and says plainly when it gave up', () => {
  const cases = [
    {
      name: 'lists locked twice, then free',
      environment: { FAKE_REFUSALS: '2' },
      lastLine: oldNode,
      updates: 3,
      installs: 1,
      waited: true,
    },
    {
      name: 'lists locked past the wait',
      environment: { FAKE_REFUSALS: '1000', BRV_APT_LOCK_WAIT: '0' },
      lastLine: `${installing}another program kept the package manager locked for more than 0 s (${refusal}); run set-up again once it has finished`,
      updates: 1,
      installs: 0,
      waited: false,
    },
    {
      name: 'install fails for another reason',
      environment: { FAKE_INSTALL_ERROR: 'Unable to locate package xauth' },
      lastLine: `${installing}exit status 100 (see the messages above)`,
      updates: 1,
      installs: 1,
      waited: false,
    },
  ];
  for (const { name, environment, lastLine, updates, installs, waited } of cases) {
    const result = runSetUp({ FAKE_NODE_VERSION: 'v18.19.0', FAKE_MISSING: 'xauth', ...environment });
    assert.notEqual(result.status, 0, name);
    assert.ok(result.lastLine.startsWith(lastLine), `${name}: ${result.lastLine}`);
    const aptCalls = result.calls.filter((call) => call.startsWith('apt-get '));
    const calls = (command) => aptCalls.filter((call) => call.split(' ').includes(command));
    assert.equal(calls('update').length, updates, `${name}: apt-get update runs`);
    assert.equal(calls('install').length, installs, `${name}: apt-get install runs`);
    for (const call of aptCalls) assert.match(call, /^apt-get -o DPkg::Lock::Timeout=\d+ /, name);
    if (installs) assert.match(calls('install')[0], / xauth$/, name);
    assert.equal(result.stdout.includes(`Waiting for another program to finish with the package manager (${refusal})`), waited, name);
  }
});
