// Functions that run inside the host's page (their source is sent there).

// The file input that the stress run fills with the corpus.
export function addFileInput() {
  const input = Object.assign(document.createElement('input'), { id: 'stress-files', type: 'file', multiple: true });
  document.body.prepend(input);
  return navigator.hardwareConcurrency;
}

// Decodes file `index` as the processing queue does, and analyses its mono copy through the
// page's own client: the same workers, library and endings as a user's analysis. Answers the
// analysis time and the result as JSON text, so that runs can be compared field by field.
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
  const result = await analyze(audio, () => {});
  return { name: file.name, seconds: buffer.duration, analysisMs: performance.now() - started, result: JSON.stringify(result) };
}
