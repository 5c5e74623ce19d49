// The sequential analysis worker of before the section workers, built from git history, so that
// the benchmark can compare its results and its time with the current worker's in one run. It
// frames its chroma with the current code and starts the library as the section workers do, so
// that its results are comparable to theirs.
import { build } from 'esbuild';
import { execFileSync } from 'node:child_process';
import { mkdtemp, rm } from 'node:fs/promises';
import os from 'node:os';
import path from 'node:path';
import { repoRoot } from '../../tests/e2e/harness/locations.mjs';

const git = (...args) => execFileSync('git', args, { cwd: repoRoot, encoding: 'utf8', maxBuffer: 64 << 20 }).trim();

// BRV_SEQUENTIAL_REV, or the commit before the one that brought the section workers.
export function sequentialRevision() {
  if (process.env.BRV_SEQUENTIAL_REV) return git('rev-parse', process.env.BRV_SEQUENTIAL_REV);
  const added = git('log', '--diff-filter=A', '--format=%H', '--', 'worker-src/analyze-worker/section-workers.js').split('\n').at(-1);
  if (!added) throw new Error('no commit brings worker-src/analyze-worker/section-workers.js; set BRV_SEQUENTIAL_REV');
  return git('rev-parse', `${added}^`);
}

// The old worker's chroma and key estimates come from the current section-key.js.
const currentSectionKey = {
  name: 'current-section-key',
  setup(builder) {
    builder.onResolve({ filter: /^\.\/section-key\.js$/ }, () => ({ path: path.join(repoRoot, 'worker-src/analyze-worker/section-key.js') }));
  },
};

async function classicScript(entry, plugins = []) {
  const result = await build({ entryPoints: [entry], bundle: true, write: false, format: 'iife', platform: 'browser', target: 'es2020', plugins, logLevel: 'warning' });
  return result.outputFiles[0].text;
}

// `start` runs before the library's script, `worker` after it.
export async function sequentialWorkerSource(revision) {
  const dir = await mkdtemp(path.join(os.tmpdir(), 'brv-sequential-'));
  try {
    // No shell: the revision may come from the environment.
    const archive = path.join(dir, 'sources.tar');
    execFileSync('git', ['archive', '--format=tar', '-o', archive, revision, '--', 'worker-src/analyze-worker', 'desktop-dist/tonal-analysis.js'], { cwd: repoRoot });
    execFileSync('tar', ['-x', '-f', archive, '-C', dir]);
    return {
      start: await classicScript(path.join(repoRoot, 'bench/analysis/sequential-library-start.js')),
      worker: await classicScript(path.join(dir, 'worker-src/analyze-worker/main.js'), [currentSectionKey]),
    };
  } finally {
    await rm(dir, { recursive: true, force: true });
  }
}
