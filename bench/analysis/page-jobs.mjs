// Functions that run inside the page (their source is sent there): they take JSON arguments
// and answer JSON.

export function addFileInput() {
  const input = Object.assign(document.createElement('input'), { id: 'bench-files', type: 'file', multiple: true });
  document.body.prepend(input);
}

// Decodes file `index` as the processing queue does (at the file's own rate, then the mono
// copy resampled to 44,100 Hz), keeps the channels for the key cross-check and a copy of the
// mono signal for the baseline, and times the real analysis worker from its creation to its
// reply. A file the engine cannot decode comes back with its error text and no samples.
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
  const audio = (await resampleForAnalysis(monoSignal(window.benchChannels), buffer.sampleRate)).slice();
  window.benchAudio = audio.slice();
  const started = performance.now();
  const worker = new Worker(workerAddress);
  const reply = await new Promise((resolve, reject) => {
    worker.onmessage = ({ data }) => data.type !== 'progress' && resolve(data);
    worker.onerror = (event) => reject(new Error(`analysis worker: ${event.message}`));
    worker.postMessage({ audio }, [audio.buffer]);
  });
  const analysisMs = performance.now() - started;
  worker.terminate();
  if (reply.type !== 'result') throw new Error(`analysis of ${file.name} failed: ${reply.message}`);
  return { name: file.name, seconds: buffer.duration, analysisMs, bpm: reply.result.bpm, key: reply.result.key, result: reply.result };
}

// The key cross-check of the file that analyzeFile decoded, through the page's own client,
// timed from its call to its answer. A failed cross-check is reported with its text.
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

// The baseline: essentia.js's RhythmExtractor2013 over the whole signal in a worker of its own,
// timed the same way.
export async function baselineFile() {
  if (!window.benchBaselineAddress) {
    const [library, wrapper] = await Promise.all(
      ['vendor/essentia-wasm.umd.js', 'vendor/essentia.js-core.js'].map((address) => fetch(address).then((response) => response.text())),
    );
    const job = `const essentia = new Essentia(self.exports.EssentiaWASM);
self.onmessage = ({ data }) => {
  const vector = essentia.arrayToVector(data);
  const result = essentia.RhythmExtractor2013(vector, 240, 'multifeature', 40);
  const bpm = result.bpm;
  for (const value of Object.values(result)) if (value && value.delete) value.delete();
  vector.delete();
  postMessage(bpm);
};`;
    const source = `self.exports = {};\n${library}\n${wrapper}\n${job}`;
    window.benchBaselineAddress = URL.createObjectURL(new Blob([source], { type: 'text/javascript' }));
  }
  const audio = window.benchAudio;
  const started = performance.now();
  const worker = new Worker(window.benchBaselineAddress);
  const bpm = await new Promise((resolve, reject) => {
    worker.onmessage = ({ data }) => resolve(data);
    worker.onerror = (event) => reject(new Error(`baseline worker: ${event.message}`));
    worker.postMessage(audio, [audio.buffer]);
  });
  const baselineMs = performance.now() - started;
  worker.terminate();
  return { baselineMs, baselineBpm: bpm };
}
