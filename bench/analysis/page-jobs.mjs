// Functions that run inside the page (their source is sent there): they take JSON arguments
// and answer JSON. Long ones are started and then polled (see run.mjs), since the host's page
// calls have a time limit of their own.

// The file input, and the one helper the other jobs share: a worker's analysis of `audio`
// (transferred), timed from the worker's creation to its reply. The current worker gets the
// page's compiled library, as the page's client gives it (the first analysis waits for its
// compilation); the sequential worker of before takes none.
export function addBenchTools() {
  const input = Object.assign(document.createElement('input'), { id: 'bench-files', type: 'file', multiple: true });
  document.body.prepend(input);
  window.benchAnalysis = async (address, audio, withLibrary) => {
    const started = performance.now();
    const worker = new Worker(address);
    const library = withLibrary ? await (await import('./analysis-library.js')).analysisLibrary() : undefined;
    const reply = await new Promise((resolve, reject) => {
      worker.onmessage = ({ data }) => {
        // A trap of the library that the worker worked around, as the page's client logs it.
        if (data.type === 'warning') console.warn(data.message);
        else if (data.type !== 'progress') resolve(data);
      };
      worker.onerror = (event) => reject(new Error(`${address}: ${event.message}`));
      worker.postMessage(library ? { audio, library } : { audio }, [audio.buffer]);
    });
    const ms = performance.now() - started;
    worker.terminate();
    if (reply.type !== 'result') throw new Error(`the analysis failed: ${reply.message}`);
    return { ms, result: reply.result };
  };
  return navigator.hardwareConcurrency;
}

// Decodes file `index` as the processing queue does (at the file's own rate, then the mono
// copy resampled to 44,100 Hz), keeps the channels for the key cross-check and the mono signal
// for the other jobs, and times the real analysis worker. A file the engine cannot decode comes
// back with its error text.
export async function analyzeFile(index, workerAddress) {
  const file = document.getElementById('bench-files').files[index];
  const [{ channelsOf, decodeTrack }, { monoSignal, resampleForAnalysis }] = await Promise.all([import('./track-decoding.js'), import('./analysis-input.js')]);
  const track = { file, threshold: -60 };
  try {
    await decodeTrack(track, []);
  } catch (error) {
    return { name: file.name, seconds: 0, error: error.message };
  }
  const { buffer } = track;
  window.benchChannels = channelsOf(buffer);
  window.benchRate = buffer.sampleRate;
  window.benchAudio = (await resampleForAnalysis(monoSignal(window.benchChannels), buffer.sampleRate)).slice();
  const { ms, result } = await window.benchAnalysis(workerAddress, window.benchAudio.slice(), true);
  return { name: file.name, seconds: buffer.duration, analysisMs: ms, result };
}

// The same signal through the sequential worker of before (its built source, given here: what
// runs before the library and the worker itself), with the library inlined so that it runs from
// a blob address: its own loading of the library finds the library loaded.
export async function sequentialFile({ start, worker }) {
  if (!window.benchSequentialAddress) {
    const library = await Promise.all(['vendor/essentia-wasm.umd.js', 'vendor/essentia.js-core.js'].map((address) => fetch(address).then((response) => response.text())));
    const script = `${start}\nself.exports = {};\n${library.join('\n')}\nconst loaded = self.exports;\nself.importScripts = () => (self.exports = loaded);\n${worker}`;
    window.benchSequentialAddress = URL.createObjectURL(new Blob([script], { type: 'text/javascript' }));
  }
  const { ms, result } = await window.benchAnalysis(window.benchSequentialAddress, window.benchAudio.slice());
  return { sequentialMs: ms, sequential: result };
}

// The key cross-check of the decoded file, through the page's own client, timed from its call
// to its answer. A failed cross-check is reported with its text.
export async function keyCheckFile() {
  const { analyzeKeyFinder } = await import('./analysis-clients.js');
  const started = performance.now();
  try {
    const keyCheck = await analyzeKeyFinder(window.benchChannels, window.benchRate, () => {});
    return { keyCheckMs: performance.now() - started, keyCheck };
  } catch (error) {
    return { keyCheckMs: performance.now() - started, keyCheck: '', keyCheckError: error.message };
  }
}

// The baseline: one call of essentia.js's RhythmExtractor2013 with its default settings over the
// whole signal, in a worker that has the library loaded already; the call alone is timed.
export async function baselineFile() {
  if (!window.benchBaseline) {
    const library = await Promise.all(['vendor/essentia-wasm.umd.js', 'vendor/essentia.js-core.js'].map((address) => fetch(address).then((response) => response.text())));
    const job = `const essentia = new Essentia(self.exports.EssentiaWASM);
self.onmessage = ({ data }) => {
  const vector = essentia.arrayToVector(data);
  const started = performance.now();
  const result = essentia.RhythmExtractor2013(vector);
  const ms = performance.now() - started;
  const bpm = result.bpm;
  for (const value of Object.values(result)) if (value && value.delete) value.delete();
  vector.delete();
  postMessage({ ms, bpm });
};
postMessage('ready');`;
    const script = `self.exports = {};\n${library.join('\n')}\n${job}`;
    const worker = new Worker(URL.createObjectURL(new Blob([script], { type: 'text/javascript' })));
    await new Promise((resolve, reject) => {
      worker.onmessage = resolve;
      worker.onerror = (event) => reject(new Error(`baseline worker: ${event.message}`));
    });
    window.benchBaseline = (audio) =>
      new Promise((resolve) => {
        worker.onmessage = ({ data }) => resolve(data);
        worker.postMessage(audio, [audio.buffer]);
      });
  }
  const { ms, bpm } = await window.benchBaseline(window.benchAudio.slice());
  return { baselineMs: ms, baselineBpm: bpm };
}

// Adds the decoded file's mono signal to the material of the long track, up to `seconds`.
export function collectLongTrack(seconds) {
  const wanted = Math.round(seconds * 44100);
  window.benchLong ??= [];
  const have = window.benchLong.reduce((total, part) => total + part.length, 0);
  if (have < wanted) window.benchLong.push(window.benchAudio.slice(0, wanted - have));
}

// A `seconds` long track made of the collected files one after the other (repeated when they
// are too short), timed through the analysis worker; it stays the signal of baselineFile.
export async function analyzeLongTrack(seconds, workerAddress) {
  const parts = (window.benchLong ?? []).filter((part) => part.length > 0);
  if (!parts.length) throw new Error('no material for the long track');
  const audio = new Float32Array(Math.round(seconds * 44100));
  for (let filled = 0; filled < audio.length; ) {
    for (const part of parts) {
      const count = Math.min(part.length, audio.length - filled);
      audio.set(part.subarray(0, count), filled);
      filled += count;
    }
  }
  window.benchLong = undefined;
  window.benchAudio = audio;
  const { ms, result } = await window.benchAnalysis(workerAddress, audio.slice(), true);
  return { seconds, analysisMs: ms, bpm: result.bpm, key: result.key };
}
