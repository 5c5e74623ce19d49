// Builds the front end's generated files after scripts/vendor.mjs: the analysis worker and its
// section worker (desktop-dist/analyze-worker.js and analyze-section-worker.js, not
// committed), then the version queries of every file. Unchanged files are left as they are.
import { analysisWorkerFile, analysisWorkerSource, sectionWorkerFile, sectionWorkerSource } from './front-end/analysis-worker.mjs';
import { stampVersionReferences } from './front-end/version-stamps.mjs';
import { writeIfChanged } from './front-end/write-if-changed.mjs';

await writeIfChanged(sectionWorkerFile, await sectionWorkerSource());
await writeIfChanged(analysisWorkerFile, await analysisWorkerSource());
stampVersionReferences();
