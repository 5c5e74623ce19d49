// The section workers of the page's analyses: workers of the page, made at the first analysis
// and kept for the next ones, each with its own instance of the analysis library started from
// the page's compiled module. Each analysis gets a message port to every one of them and hands
// its tasks over those ports. Kept, not made and ended by every analysis worker: WebKitGTK's
// web process crashed now and then in a worker thread (a null read in JavaScriptCore) in long
// sessions whose analyses each made, loaded and ended seven nested workers; kept workers are
// made and loaded once, and later analyses start with warm code. They end only when an
// analysis fails, since a task of it may still be running.
import { analysisLibrary } from './analysis-library.js';

const SECTION_WORKER = 'analyze-section-worker.js?v=d22b138f52c1';

// One core stays with the page, but never fewer than two section workers: on two cores one
// alone would take as long as a single worker, which a long track needs more than its time
// limit for. At most seven, which bounds the memory on larger machines: each worker's library
// heap grows to about 60 MB on a 30-second tempo section, and it is kept with the worker. On
// eight cores seven workers sharing the page's library took about half the time of three (a
// 20-minute track 27 s against 56 s in WebKitGTK). WebKit gives the core count only as 4 or 8,
// so the host runs three workers on two to seven cores.
const MIN_SECTION_WORKERS = 2;
const MAX_SECTION_WORKERS = 7;

export function sectionWorkerCount(cores) {
  return Math.min(MAX_SECTION_WORKERS, Math.max(MIN_SECTION_WORKERS, Number.isInteger(cores) ? cores - 1 : 0));
}

let workers = null;
// Who hears of a section worker's error event: the analysis that runs.
let onFailure = () => {};

function startWorkers(library) {
  return Array.from({ length: sectionWorkerCount(globalThis.navigator?.hardwareConcurrency) }, () => {
    const worker = new Worker(SECTION_WORKER);
    worker.onerror = (event) => {
      event.preventDefault();
      const failed = onFailure;
      endSectionWorkers();
      failed(event.message);
    };
    worker.postMessage({ library });
    return worker;
  });
}

// Ends the section workers; the next analysis starts new ones.
export function endSectionWorkers() {
  for (const worker of workers ?? []) worker.terminate();
  workers = null;
  onFailure = () => {};
}

// One port to each section worker, for one analysis. `failed(message)` is called when a section
// worker fails outside its tasks (its error event; the message may be empty).
export async function sectionWorkerPorts(failed) {
  const library = await analysisLibrary();
  workers ??= startWorkers(library);
  onFailure = failed;
  return workers.map((worker) => {
    const { port1, port2 } = new MessageChannel();
    worker.postMessage({ port: port1 }, [port1]);
    return port2;
  });
}
