// The analysis worker and its section worker as classic scripts: their own code from
// worker-src/analyze-worker/ with the decisions they need from desktop-dist/tonal-analysis.js
// compiled in, so that the workers and the page decide with the same code. The analysis
// worker names its section worker with the version query of the section worker as built.
import { build } from 'esbuild';
import { createHash } from 'node:crypto';
import { join } from 'node:path';
import { root } from './paths.mjs';

export const analysisWorkerFile = join(root, 'desktop-dist/analyze-worker.js');
export const sectionWorkerFile = join(root, 'desktop-dist/analyze-section-worker.js');

const banner = (name) => `// ${name}. Built by scripts/build-front-end.mjs from worker-src/analyze-worker/ and
// desktop-dist/tonal-analysis.js; edit those, not this file.`;

async function classicScript(entry, name, define = {}) {
  const result = await build({
    entryPoints: [join(root, 'worker-src/analyze-worker', entry)],
    bundle: true,
    write: false,
    format: 'iife',
    platform: 'browser',
    target: 'es2020',
    charset: 'utf8',
    legalComments: 'none',
    banner: { js: banner(name) },
    define,
    logLevel: 'warning',
  });
  return result.outputFiles[0].text;
}

export function sectionWorkerSource() {
  return classicScript('section-main.js', 'Section worker of the analysis worker');
}

export async function analysisWorkerSource() {
  const section = await sectionWorkerSource();
  const version = createHash('sha256').update(section).digest('hex').slice(0, 12);
  const address = `analyze-section-worker.js?v=${version}`;
  return classicScript('main.js', 'Analysis worker', { SECTION_WORKER_ADDRESS: JSON.stringify(address) });
}
