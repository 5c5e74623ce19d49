// Classic worker for one analysis: answers the one AnalysisRequest ({ audio }) with progress
// messages and a result or error reply. The sections are analysed by section workers
// (section-main.js) side by side; this worker only hands out the tasks and gathers the result.
import { runAnalysisJob } from './job.js';
import { sectionWorkerRunner } from './section-workers.js';

// Set by the build: the section worker's address with its version query.
/* global SECTION_WORKER_ADDRESS */
// The request may carry the page's compiled analysis library, which every section worker then
// starts with.
self.onmessage = ({ data }) => {
  const runTasks = sectionWorkerRunner(SECTION_WORKER_ADDRESS, self.navigator?.hardwareConcurrency, data?.library);
  runAnalysisJob(data?.audio, runTasks, (message) => self.postMessage(message));
};
