// Functions that run inside the page (their source is sent there): they take JSON arguments
// and answer JSON.

export function addFileInput() {
  const input = Object.assign(document.createElement('input'), { id: 'bench-files', type: 'file', multiple: true });
  document.body.prepend(input);
}

// Decodes file `index` to mono at 44,100 Hz, keeps a copy for the baseline and times the real
// analysis worker from its creation to its reply.
export async function analyzeFile(index, workerAddress) {
  const file = document.getElementById('bench-files').files[index];
  const decoded = await new OfflineAudioContext(1, 1, 44100).decodeAudioData(await file.arrayBuffer());
  const audio = new Float32Array(decoded.length);
  for (let channel = 0; channel < decoded.numberOfChannels; channel += 1) {
    const data = decoded.getChannelData(channel);
    for (let i = 0; i < audio.length; i += 1) audio[i] += data[i] / decoded.numberOfChannels;
  }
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
  return { name: file.name, seconds: decoded.length / 44100, analysisMs, bpm: reply.result.bpm, key: reply.result.key };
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
