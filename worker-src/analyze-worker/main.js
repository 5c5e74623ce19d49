// Classic worker for one analysis: answers the one AnalysisRequest ({ audio, ports }) with
// progress messages and a result or error reply. The sections are analysed by the page's
// section workers (section-main.js), reached through `ports`, side by side; this worker only
// hands out the tasks and gathers the result.
import { runAnalysisJob } from './job.js';
import { sectionWorkerRunner } from './section-workers.js';

self.onmessage = ({ data }) => {
  runAnalysisJob(data?.audio, sectionWorkerRunner(data?.ports ?? []), (message) => self.postMessage(message));
};
