// The analysis worker as one classic script: its own code from worker-src/analyze-worker/ with
// the decisions it needs from desktop-dist/tonal-analysis.js compiled in, so that the worker
// and the page decide with the same code.
import { build } from 'esbuild';
import { join } from 'node:path';
import { root } from './paths.mjs';

export const analysisWorkerFile = join(root, 'desktop-dist/analyze-worker.js');

const banner = `// Analysis worker. Built by scripts/build-front-end.mjs from worker-src/analyze-worker/ and
// desktop-dist/tonal-analysis.js; edit those, not this file.`;

export async function analysisWorkerSource() {
  const result = await build({
    entryPoints: [join(root, 'worker-src/analyze-worker/main.js')],
    bundle: true,
    write: false,
    format: 'iife',
    platform: 'browser',
    target: 'es2020',
    charset: 'utf8',
    legalComments: 'none',
    banner: { js: banner },
    logLevel: 'warning',
  });
  return result.outputFiles[0].text;
}
