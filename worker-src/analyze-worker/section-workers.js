// Runs section tasks side by side on the page's section workers, each reached through a message
// port that the page sent with the request; each worker has its own instance of the analysis
// library. A worker gets one task at a time with a copy of its section's samples only, and the
// next task when it answers. The ports close with the job: after the last outcome and on the
// first failure. The workers themselves are the page's and outlive the job.
import { ANALYSIS_START_MESSAGE } from '../../desktop-dist/analysis-clients.js';

// `runTasks` for the job (see analyzeAudio), over `ports` to the section workers.
export function sectionWorkerRunner(ports) {
  return (tasks, audio, post) =>
    new Promise((resolve, reject) => {
      const outcomes = new Array(tasks.length);
      let started = 0;
      let answered = 0;
      let ended = false;
      const end = (settle, value) => {
        if (ended) return;
        ended = true;
        for (const port of ports) port.close();
        settle(value);
      };
      const startNext = (port) => {
        if (started === tasks.length) return;
        const position = started;
        started += 1;
        const { kind, section, index, progress } = tasks[position];
        if (progress) post(progress);
        const samples = audio.slice(section.start, section.end);
        port.onmessage = ({ data }) => {
          if (ended) return;
          if (data?.type !== 'outcome') return end(reject, new Error(data?.message));
          outcomes[position] = data.outcome;
          answered += 1;
          if (answered === tasks.length) end(resolve, outcomes);
          else startNext(port);
        };
        port.postMessage({ task: { kind, section, index }, samples }, [samples.buffer]);
      };
      if (tasks.length === 0) return end(resolve, outcomes);
      // Without a section worker the tasks would never run.
      if (ports.length === 0) return end(reject, new Error(ANALYSIS_START_MESSAGE));
      // No more workers than tasks.
      ports.slice(0, tasks.length).forEach(startNext);
    });
}
