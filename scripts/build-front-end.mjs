// Builds the front end's generated files after scripts/vendor.mjs: the analysis worker
// (desktop-dist/analyze-worker.js, not committed), then the version queries of every file.
import { writeFile } from 'node:fs/promises';
import { analysisWorkerFile, analysisWorkerSource } from './front-end/analysis-worker.mjs';
import { stampVersionReferences } from './front-end/version-stamps.mjs';

await writeFile(analysisWorkerFile, await analysisWorkerSource());
stampVersionReferences();
