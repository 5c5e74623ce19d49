// Builds the front end's generated files after scripts/vendor.mjs: the analysis worker and its
// section worker (desktop-dist/analyze-worker.js and analyze-section-worker.js, not
// committed), then the version queries of every file.
import { writeFile } from 'node:fs/promises';
import { analysisWorkerFile, analysisWorkerSource, sectionWorkerFile, sectionWorkerSource } from './front-end/analysis-worker.mjs';
import { stampVersionReferences } from './front-end/version-stamps.mjs';

await writeFile(sectionWorkerFile, await sectionWorkerSource());
await writeFile(analysisWorkerFile, await analysisWorkerSource());
stampVersionReferences();
