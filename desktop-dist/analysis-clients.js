// The page's clients of the two analysis workers. Each client runs one worker for one job:
// `analyze` the analysis worker (tempo, tuning and key of the mono copy at 44,100 Hz),
// `analyzeKeyFinder` the key cross-check worker (an independent key from the decoded
// channels at the file's own rate). A job ends once: on its answer, its failure or its time
// limit; the worker is terminated then, and nothing it sends later is looked at.
import { analysisLibrary } from './analysis-library.js';
import { normalizeKey } from './tonal-analysis.js';

const ANALYSIS_WORKER = 'analyze-worker.js?v=a0e82f8bcf70';
const KEY_FINDER_WORKER = 'vendor/keyFinderProgressiveWorker.js';

export const ANALYSIS_TIME_LIMIT_MS = 240000;
export const KEY_FINDER_TIME_LIMIT_MS = 180000;
const KEY_FINDER_BLOCK_SECONDS = 5;

export const ANALYSIS_TIMEOUT_MESSAGE = 'Analyse dauert zu lange. BPM und Tonart bitte manuell eingeben.';
export const ANALYSIS_START_MESSAGE = 'Analyse konnte nicht gestartet werden.';
export const KEY_FINDER_TIMEOUT_MESSAGE = 'Zusätzliche Tonartanalyse dauert zu lange.';
export const KEY_FINDER_START_MESSAGE = 'Zusätzliche Tonartanalyse konnte nicht gestartet werden.';

// A failure's text: its message, else the thrown value as text.
export function errorText(error) {
  return typeof error?.message === 'string' ? error.message : String(error);
}

// The cross-check's words for "no key".
const NO_KEY_WORDS = new Set(['', 'Unknown', 'Silence']);

// Runs one job on a new worker at `address`: installs the handlers, then posts the first
// message (`first`, or what it resolves to, once it has). The first of: settle.resolve,
// settle.reject, the worker's error event and the time limit stops the timer, terminates the
// worker and settles the promise; messages after it are not handed on, and a first message
// that is ready only then is not posted.
function workerJob({ address, limitMs, timeoutMessage, startMessage }, first, onMessage) {
  return new Promise((resolve, reject) => {
    const worker = new Worker(address);
    let finished = false;
    const finish = (settle, value) => {
      if (finished) return;
      finished = true;
      clearTimeout(timer);
      worker.terminate();
      settle(value);
    };
    const settle = {
      resolve: (value) => finish(resolve, value),
      reject: (message) => finish(reject, new Error(message)),
    };
    const timer = setTimeout(() => settle.reject(timeoutMessage), limitMs);
    worker.onerror = (event) => settle.reject(event.message || startMessage);
    // A failure on the page's side (posting, cutting a block, a progress callback) ends the
    // job with its text instead of leaving it to the time limit.
    const guarded = (action) => {
      try {
        action();
      } catch (error) {
        settle.reject(errorText(error));
      }
    };
    worker.onmessage = ({ data }) => {
      if (!finished) guarded(() => onMessage(data, worker, settle));
    };
    const post = ({ message, transfer = [] }) => {
      if (!finished) guarded(() => worker.postMessage(message, transfer));
    };
    if (typeof first.then === 'function') first.then(post, (error) => settle.reject(errorText(error)));
    else post(first);
  });
}

// `audio`: the whole file's mono signal at 44,100 Hz; its buffer goes to the worker, with the
// page's compiled analysis library when there is one. `onProgress` gets each progress report
// ({value, label}); the worker's warnings (a trap of the analysis library, which it works
// around) go to the console. Resolves with the worker's AnalysisResult.
export function analyze(audio, onProgress) {
  const job = {
    address: ANALYSIS_WORKER,
    limitMs: ANALYSIS_TIME_LIMIT_MS,
    timeoutMessage: ANALYSIS_TIMEOUT_MESSAGE,
    startMessage: ANALYSIS_START_MESSAGE,
  };
  const request = analysisLibrary().then((library) => ({ message: library ? { audio, library } : { audio }, transfer: [audio.buffer] }));
  return workerJob(job, request, (message, worker, settle) => {
    if (message.type === 'progress') onProgress(message);
    else if (message.type === 'warning') console.warn(message.message);
    else if (message.type === 'result') settle.resolve(message.result);
    else settle.reject(message.message);
  });
}

// Frames [from, from + count) of the channels, interleaved: frame j of channel c at
// j × channels + c.
function interleave(channels, from, count) {
  const block = new Float32Array(count * channels.length);
  channels.forEach((channel, c) => {
    for (let j = 0; j < count; j += 1) block[j * channels.length + c] = channel[from + j];
  });
  return block;
}

// The final reply's bytes spell the key, one character a byte.
function keyOf(bytes) {
  const text = bytes ? String.fromCharCode(...bytes) : '';
  return NO_KEY_WORDS.has(text) ? '' : normalizeKey(text);
}

// `channels`: the decoded channels (1 or 2, equally long; only read), `rate` their sample
// rate. One call is in flight at a time: each reply cuts and sends the next 5-second block,
// so the page never holds more than one interleaved block. `onProgress` gets the fraction
// of frames sent after each block. Resolves with a key name with sharps, or the empty text
// when the estimator named none.
export function analyzeKeyFinder(channels, rate, onProgress) {
  const frames = channels[0].length;
  const blockFrames = Math.max(1, Math.round(rate * KEY_FINDER_BLOCK_SECONDS));
  let sent = 0;
  const job = {
    address: KEY_FINDER_WORKER,
    limitMs: KEY_FINDER_TIME_LIMIT_MS,
    timeoutMessage: KEY_FINDER_TIMEOUT_MESSAGE,
    startMessage: KEY_FINDER_START_MESSAGE,
  };
  const initialize = { message: { funcName: 'initialize', data: [rate, channels.length] } };
  return workerJob(job, initialize, (reply, worker, settle) => {
    if (reply.finalResponse) {
      settle.resolve(keyOf(reply.data));
    } else if (sent === frames) {
      worker.postMessage({ funcName: 'finalDetection', data: [] });
    } else {
      const count = Math.min(blockFrames, frames - sent);
      const block = interleave(channels, sent, count);
      sent += count;
      onProgress(sent / frames);
      worker.postMessage({ funcName: 'feedAudioData', data: [block] }, [block.buffer]);
    }
  });
}
