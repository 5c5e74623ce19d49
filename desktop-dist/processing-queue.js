// The processing queue: prepares the session's tracks one at a time, in list order. A track
// without audio is decoded first; then the mono copy of the whole file, resampled to
// 44,100 Hz, goes to the analysis worker while the decoded channels go to the key
// cross-check, both at once; their merged answer gives the track its tempo, key and result.
//
// `page` carries what the queue needs of the page: tracks (the session's live list),
// current() and select(track) for the selection, decode(track, tracks) (the decoding step),
// analyze and analyzeKeyFinder (the worker clients), resample(samples, rate) (to
// 44,100 Hz), render(), updateList(), stop() for playback, note(text) for the analysis
// note of the selected track, toast(message) (a text or parts, toast.js), and
// ensureLoopRange(track), which is asked only for a track whose loop is on.
import { errorText } from './analysis-clients.js';
import { monoSignal } from './analysis-input.js';
import { keepLoopAtTempo, roundTempo } from './manual-edits.js';
import { mergeKeyAnalysis, normalizeKey } from './tonal-analysis.js';
import { nameAndMessage } from './toast.js';
import { channelsOf } from './track-decoding.js';

export const REQUEUED_MESSAGE = 'Wartet auf erneute Analyse';
export const DECODING_MESSAGE = 'Audio wird eingelesen';
export const PREPARING_MESSAGE = 'Analyse vorbereiten';
export const CROSS_CHECK_MESSAGE = 'Tonart gegenprüfen';
export const CROSS_CHECK_NOTE = 'Tonart wird unabhängig gegengeprüft …';
export const READY_MESSAGE = 'Bereit';
export const SILENT_MESSAGE = 'Kein ausreichendes Signal erkannt. BPM und Tonart bitte selbst festlegen.';

// The track's progress bar: 3 while decoding; the analysis worker's reports fill up to 82,
// the cross-check's blocks 82 to 95.
const DECODING_PROGRESS = 3;
const ANALYSIS_SHARE = 0.82;
const CROSS_CHECK_FROM = 82;
const CROSS_CHECK_SHARE = 13;

// The cross-check's outcome as the merge takes it; it never fails the track.
function keyCheck(pending) {
  return pending.then(
    (key) => (key ? { status: 'ok', key } : { status: 'unknown', key: '' }),
    (error) => ({ status: 'error', error: errorText(error) }),
  );
}

export function createProcessingQueue(page) {
  let processing = false;
  // The run in progress. Reports of an earlier run (a cross-check that outlives its failed
  // analysis) find another run here, or none, and change nothing.
  let activeRun = null;

  function report(token, track, progress, message, note) {
    if (token !== activeRun) return;
    track.progress = progress;
    track.message = message;
    page.updateList();
    if (page.current() === track) page.note(note);
  }

  function store(track, result) {
    track.bpmManual = false;
    track.keyManual = false;
    track.result = result;
    track.bpm = roundTempo(result.bpm);
    track.key = normalizeKey(result.key);
    track.status = 'ready';
    track.message = READY_MESSAGE;
    keepLoopAtTempo(track, page);
    page.render();
  }

  function fail(track, message) {
    track.status = 'error';
    track.message = message;
    page.render();
    page.toast(nameAndMessage(track.file.name, message));
  }

  async function prepare(track, token) {
    if (!track.buffer) {
      track.status = 'decoding';
      track.message = DECODING_MESSAGE;
      track.progress = DECODING_PROGRESS;
      page.updateList();
      await page.decode(track, page.tracks);
    }
    track.status = 'analyzing';
    track.message = PREPARING_MESSAGE;
    if (!page.current()?.buffer) page.select(track);
    page.render();
    if (track.silent) throw new Error(SILENT_MESSAGE);
    const { buffer } = track;
    const channels = channelsOf(buffer);
    const input = await page.resample(monoSignal(channels), buffer.sampleRate);
    // The worker takes over the memory of a copy of its own.
    const analysis = page.analyze(input.slice(), ({ value, label }) =>
      report(token, track, value * ANALYSIS_SHARE, label, `${label} …`),
    );
    const check = keyCheck(
      page.analyzeKeyFinder(channels, buffer.sampleRate, (fraction) =>
        report(token, track, Math.max(track.progress, CROSS_CHECK_FROM + CROSS_CHECK_SHARE * fraction), CROSS_CHECK_MESSAGE, CROSS_CHECK_NOTE),
      ),
    );
    // A failed analysis fails the track at once, without waiting for the cross-check.
    const [result, secondary] = await Promise.all([analysis, check]);
    store(track, mergeKeyAnalysis(result, secondary));
  }

  async function run(track) {
    const token = {};
    activeRun = token;
    try {
      await prepare(track, token);
    } catch (error) {
      fail(track, errorText(error));
    } finally {
      activeRun = null;
    }
  }

  // Settles when no track waits any more; at once when the queue runs already.
  async function processQueue() {
    if (processing) return;
    processing = true;
    try {
      for (let track; (track = page.tracks.find((entry) => entry.status === 'queued')); ) await run(track);
    } finally {
      processing = false;
      page.updateList();
    }
  }

  // The re-analysis button: the selected track with audio, once it is ready or failed.
  function reanalyze() {
    const track = page.current();
    if (!track?.buffer || (track.status !== 'ready' && track.status !== 'error')) return Promise.resolve();
    page.stop();
    track.status = 'queued';
    track.message = REQUEUED_MESSAGE;
    track.progress = 0;
    page.render();
    return processQueue();
  }

  return { processQueue, reanalyze };
}
