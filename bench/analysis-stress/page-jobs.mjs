// Functions that run inside the host's page (their source is sent there).

// The file input that the stress run fills with the corpus, and a record of the page's console
// warnings, where the analysis client reports each trap of the analysis library.
export function addFileInput() {
  const input = Object.assign(document.createElement('input'), { id: 'stress-files', type: 'file', multiple: true });
  document.body.prepend(input);
  window.stressWarnings = [];
  const warn = console.warn;
  console.warn = (...args) => {
    window.stressWarnings.push(args.map(String).join(' '));
    warn.apply(console, args);
  };
  return navigator.hardwareConcurrency;
}

// Decodes file `index` as the processing queue does, and analyses its mono copy through the
// page's own client: the same workers, library and endings as a user's analysis. Answers the
// analysis time, the result as JSON text, so that runs can be compared field by field, and the
// trap warnings that the analysis logged.
export async function analyzeOnce(index) {
  const file = document.getElementById('stress-files').files[index];
  const [{ channelsOf, decodeTrack }, { monoSignal, resampleForAnalysis }, { analyze }] = await Promise.all([
    import('./track-decoding.js'),
    import('./analysis-input.js'),
    import('./analysis-clients.js'),
  ]);
  const track = { file, threshold: -60 };
  await decodeTrack(track, []);
  const { buffer } = track;
  const audio = (await resampleForAnalysis(monoSignal(channelsOf(buffer)), buffer.sampleRate)).slice();
  const started = performance.now();
  const warned = window.stressWarnings.length;
  const result = await analyze(audio, () => {});
  const traps = window.stressWarnings.slice(warned);
  return { name: file.name, seconds: buffer.duration, analysisMs: performance.now() - started, traps, result: JSON.stringify(result) };
}
