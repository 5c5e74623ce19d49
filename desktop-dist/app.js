// The main page module: the session's tracks and their list in the sidebar, selecting and
// removing tracks, file intake by the file dialog and by drops, the processing queue that
// prepares each track, the editor of the selected track with its waveform, ratings and key
// details, playback with the metronome, the loop previews, and the export action.
import { registerAgentTool } from './agent-tool.js';
import { analyze, analyzeKeyFinder } from './analysis-clients.js';
import { resampleForAnalysis } from './analysis-input.js';
import { tempoText } from './audio.js';
import { showRatings, updateConfidence } from './confidence-view.js';
import { $, element } from './dom.js';
import {
  showExportLine,
  showGain,
  showMetronomeButton,
  showPlayButton,
  showTrackHeading,
  updateMixUI,
  updateZoomUI,
  watchGainSliderLength,
} from './editor-controls.js';
import { range, zoomLevel } from './editor-view.js';
import { chosenProfile, createExportAction, offerDownload, runExportWorker } from './export-action.js';
import { placeKeyInfo, updateKeyMore, watchKeyMore } from './key-more.js';
import { displayKey, startKeySpelling } from './key-spelling.js';
import { ensureLoopRange } from './loop-placement.js';
import { createLoopPreview } from './loop-preview.js';
import { chooseKey, multiply, typeTempo } from './manual-edits.js';
import { createMetronome } from './metronome.js';
import { AUDIO_MIX_DEFAULT, METRONOME_MIX_DEFAULT, createPlayback } from './playback.js';
import { createProcessingQueue } from './processing-queue.js';
import { noticeRestart } from './restart-notice.js';
import { WAIT_MESSAGE, admitFiles, canExport, createTrack, firstDecodedId, isBusy, tempoUsable } from './session.js';
import { createStartEditing } from './start-redetection.js';
import { symbol } from './symbol.js';
import { NOTES } from './tonal-analysis.js';
import { toast } from './toast.js';
import { decodeTrack } from './track-decoding.js';
import { drawWaveform } from './waveform.js';
import { gridShown, waveGain } from './waveform-geometry.js';

// The session: tracks in the order they were added, and the id of the selected one.
export const tracks = [];
export let selected = null;

export function current() {
  return tracks.find((track) => track.id === selected) ?? null;
}

// Whether the metronome clicks along; the page starts with it off.
let metronomeEnabled = false;

function iconName(track) {
  if (track.status === 'error') return 'error';
  return track.buffer ? 'graphic_eq' : 'upload_file';
}

function metaLine(track) {
  if (track.status !== 'ready') return track.message;
  const tempo = track.bpm ? `${tempoText(track.bpm)} BPM` : 'BPM prüfen';
  const key = track.key ? displayKey(track.key) : 'Tonart prüfen';
  return `${tempo} · ${key}`;
}

function trackButton(track) {
  const button = element('button', 'track');
  button.type = 'button';
  button.classList.toggle('selected', track.id === selected);
  button.setAttribute('aria-pressed', String(track.id === selected));
  const icon = element('span', 'track-icon');
  icon.append(symbol(iconName(track)));
  const text = element('span');
  text.append(element('strong', '', track.file.name), element('small', '', metaLine(track)));
  button.append(icon, text);
  if (track.status === 'decoding' || track.status === 'analyzing') {
    const progress = element('progress');
    progress.max = 100;
    progress.value = track.progress;
    progress.setAttribute('aria-label', 'Analysefortschritt');
    button.append(progress);
  }
  button.addEventListener('click', () => {
    stop();
    select(track);
  });
  return button;
}

function failedRemoveButton(track) {
  const button = element('button', 'failed-remove');
  button.type = 'button';
  button.setAttribute('aria-label', `${track.file.name} entfernen`);
  button.append(symbol('close'));
  button.addEventListener('click', () => removeFailed(track));
  return button;
}

function trackRow(track) {
  const row = element('div', 'track-row');
  row.append(trackButton(track));
  if (track.status === 'error' && !track.buffer) row.append(failedRemoveButton(track));
  return row;
}

export function updateList() {
  $('count').textContent = String(tracks.length).padStart(2, '0');
  $('library-empty').hidden = tracks.length > 0;
  const exportable = tracks.filter(canExport).length;
  $('ready-count').textContent = `${exportable} bereit`;
  $('export-all').disabled = exportable === 0 || exporter.isExporting();
  $('tracks').replaceChildren(...tracks.map(trackRow));
}

function reanalyzeLabel(track) {
  if (track.status === 'queued') return 'Analyse vorgemerkt';
  return isBusy(track) ? 'Analyse läuft …' : 'Erneut analysieren';
}

// The tempo and key controls show the track's values; while it is busy they are disabled.
function showTrackControls(track) {
  // A field that already holds the tempo keeps its text, so that a redraw for another
  // track does not rewrite a number being typed.
  if (Number($('bpm').value) !== track.bpm) $('bpm').value = track.bpm ? tempoText(track.bpm) : '';
  $('key').value = track.key;
  $('threshold').value = String(track.threshold);
  const busy = isBusy(track);
  for (const id of ['bpm', 'key', 'half', 'double', 'reanalyze', 'remove']) $(id).disabled = busy;
  $('reanalyze-label').textContent = reanalyzeLabel(track);
  $('reanalyze').setAttribute('aria-busy', String(busy));
}

// Redraws the list and the editor from the selected track; the empty editor stands
// whenever no decoded track is selected.
export function render() {
  updateList();
  const track = current();
  const decoded = Boolean(track?.buffer);
  $('editor-empty').hidden = decoded;
  $('editor-content').hidden = !decoded;
  if (!decoded) return;
  showTrackHeading(track);
  showTrackControls(track);
  showRatings(track);
  updateKeyMore(track, isBusy(track));
  updateEdit();
}

// Redraws what follows Sample 0, tempo, key, loop and export state.
export function updateEdit() {
  const track = current();
  if (!track?.buffer) return;
  showExportLine(track, exporter.isExporting());
  updateTransportUI(track);
  updateZoomUI(track);
  draw();
}

export function draw() {
  const track = current();
  if (!track?.buffer) return;
  drawWaveform(track, {
    gain: waveGain($('wave-gain').value),
    gridBpm: gridShown(track.loopEnabled, metronomeEnabled, track.bpm) ? track.bpm : null,
    playhead: playback.playing() === track.id ? playback.playbackSample(track) : null,
  });
}

export function updateTransportUI(track = current()) {
  if (!track?.buffer) return;
  showMetronomeButton(track, metronomeEnabled);
  updateMixUI(playback.mix(), metronomeEnabled);
  playback.applyMixer();
}

// Redraws on every animation frame while something plays; one loop at a time, which ends
// by itself at the first frame with nothing playing.
let animating = false;

function animate() {
  animating = playback.playing() !== null;
  if (!animating) return;
  draw();
  requestAnimationFrame(animate);
}

function showPlayback() {
  showPlayButton(playback.playing() !== null);
  draw();
  if (!animating) animate();
}

const playback = createPlayback({
  createContext: () => new AudioContext(),
  metronomeEnabled: () => metronomeEnabled,
  toast,
  changed: showPlayback,
  startClicks: (track) => metronome.startMetronome(track),
  stopClicks: () => metronome.clearMetronomeScheduler(),
});

const metronome = createMetronome({
  enabled: () => metronomeEnabled,
  timing: playback.timing,
  clickOutput: playback.clickOutput,
  setInterval: (fn, ms) => setInterval(fn, ms),
  clearInterval: (id) => clearInterval(id),
});

// The metronome switch, one for the session: clicks join a playback at once and go when it
// is switched off.
function toggleMetronome() {
  const track = current();
  if (!track?.buffer || !tempoUsable(track.bpm)) return;
  metronomeEnabled = !metronomeEnabled;
  playback.applyMixer();
  if (metronomeEnabled) metronome.startMetronome(track);
  else metronome.clearMetronomeScheduler();
  updateTransportUI(track);
  draw();
}

export function play() {
  return playback.play(current());
}

export function stop() {
  playback.stop();
}

function select(track) {
  selected = track.id;
  render();
}

function take(track) {
  tracks.splice(tracks.indexOf(track), 1);
}

// The editor's remove button, there only while a decoded track is selected.
function removeSelected() {
  const track = current();
  if (isBusy(track)) {
    toast(WAIT_MESSAGE);
    return;
  }
  stop();
  take(track);
  selected = firstDecodedId(tracks);
  render();
}

// A track that failed before it had audio.
function removeFailed(track) {
  take(track);
  if (selected === track.id) selected = firstDecodedId(tracks);
  render();
}

const queue = createProcessingQueue({
  tracks,
  current,
  select: (track) => {
    selected = track.id;
  },
  decode: decodeTrack,
  resample: resampleForAnalysis,
  analyze,
  analyzeKeyFinder,
  render,
  updateList,
  stop,
  ensureLoopRange,
  note: (text) => {
    $('analysis-note').textContent = text;
  },
  toast,
});

// The files of one choice or one drop, in their order; each refusal replaces the toast
// before it. The queue then takes the new tracks in their turn.
function addFiles(files) {
  const { admitted, messages } = admitFiles([...files], tracks.length);
  for (const file of admitted) tracks.push(createTrack(file, crypto.randomUUID()));
  for (const message of messages) toast(message);
  updateList();
  queue.processQueue();
}

// The key menu: "Bitte wählen" for no key, then every key name, major before minor.
function fillKeyMenu() {
  const options = [new Option('Bitte wählen', '')];
  for (const note of NOTES) {
    for (const mode of ['Major', 'Minor']) options.push(new Option(`${note} ${mode}`, `${note} ${mode}`));
  }
  $('key').replaceChildren(...options);
}

// What the manual edits need of the page.
const edits = {
  redraw: () => {
    updateList();
    updateEdit();
  },
  showStatus: (id, text) => {
    $(id).textContent = text;
  },
  showTempo: (bpm) => {
    $('bpm').value = tempoText(bpm);
  },
  updateConfidence,
  toast,
  ensureLoopRange,
  startMetronome: (track) => metronome.startMetronome(track),
  updateKeyMore: (track) => updateKeyMore(track, false),
};

const exporter = createExportAction({
  tracks,
  current,
  refresh: () => {
    updateList();
    updateEdit();
  },
  toast,
  stop,
  profile: chosenProfile,
  run: runExportWorker,
  download: offerDownload,
});

// The controls sit in the editor, shown only for a decoded track, and are disabled while
// it is busy.
function editSelected(edit) {
  const track = current();
  if (track?.buffer && !isBusy(track)) edit(track);
}

function acceptDrops(zone) {
  const hover = (event) => {
    event.preventDefault();
    zone.classList.add('dragging');
  };
  zone.addEventListener('dragenter', hover);
  zone.addEventListener('dragover', hover);
  zone.addEventListener('dragleave', (event) => {
    event.preventDefault();
    if (zone.contains(event.relatedTarget)) return;
    zone.classList.remove('dragging');
  });
  zone.addEventListener('drop', (event) => {
    event.preventDefault();
    zone.classList.remove('dragging');
    addFiles(event.dataTransfer.files);
  });
}

$('files').addEventListener('change', () => {
  addFiles($('files').files);
  // Choosing the same file again is then a new choice.
  $('files').value = '';
});
$('choose').addEventListener('click', () => $('files').click());
acceptDrops($('dropzone'));
acceptDrops($('editor-empty'));
// A file dropped anywhere else is neither opened nor added.
window.addEventListener('dragover', (event) => event.preventDefault());
window.addEventListener('drop', (event) => event.preventDefault());
$('remove').addEventListener('click', removeSelected);
$('reanalyze').addEventListener('click', () => queue.reanalyze());
$('bpm').addEventListener('input', () => editSelected((track) => typeTempo(track, $('bpm').value, edits)));
$('half').addEventListener('click', () => editSelected((track) => multiply(track, 0.5, edits)));
$('double').addEventListener('click', () => editSelected((track) => multiply(track, 2, edits)));
$('key').addEventListener('change', () => editSelected((track) => chooseKey(track, $('key').value, edits)));
$('export').addEventListener('click', () => exporter.doExport());
$('export-all').addEventListener('click', () => exporter.doExport(true));

// Sample 0 comes from detection only; the threshold select keeps the choice for the next.
const startEditing = createStartEditing({ current, stop, updateEdit, render, toast, ensureLoopRange });
export const { setStart } = startEditing;
$('threshold').addEventListener('change', () => {
  const track = current();
  if (track) track.threshold = Number($('threshold').value);
});
$('auto-trim').addEventListener('click', () => startEditing.redetect($('threshold').value));

// Zoom and height of the waveform; a double-click on either control resets it.
function setZoom(level) {
  const track = current();
  if (!track?.buffer) return;
  track.waveZoom = level;
  updateZoomUI(track);
  draw();
}

function setGain(value) {
  showGain(value);
  draw();
}

$('wave-zoom').addEventListener('input', () => setZoom(zoomLevel($('wave-zoom').value)));
$('wave-zoom').closest('label').addEventListener('dblclick', () => setZoom(0));
$('wave-gain').addEventListener('input', () => setGain($('wave-gain').value));
$('wave-gain').closest('label').addEventListener('dblclick', () => setGain(1));
watchGainSliderLength();
new ResizeObserver(draw).observe($('wave'));

$('play').addEventListener('click', play);
$('metronome').addEventListener('click', toggleMetronome);
// The mixer's levels; a double-click on either slider's label resets it.
for (const [id, setLevel, level] of [
  ['audio-volume', playback.setAudioMix, AUDIO_MIX_DEFAULT],
  ['metronome-volume', playback.setMetronomeMix, METRONOME_MIX_DEFAULT],
]) {
  const adjust = (value) => {
    setLevel(value);
    updateMixUI(playback.mix(), metronomeEnabled);
  };
  $(id).addEventListener('input', () => adjust($(id).value / 100));
  $(id).closest('label').addEventListener('dblclick', () => adjust(level));
}

fillKeyMenu();
startKeySpelling(render);
watchKeyMore();
placeKeyInfo();
updateMixUI(playback.mix(), metronomeEnabled);
render();
noticeRestart(window, toast);
registerAgentTool(document.modelContext, () => tracks);

// What the bar-segment overlay calls to preview loops; published last, once the page stands.
window.__brvLoopPreview = createLoopPreview({
  tracks,
  current,
  playing: playback.playing,
  play,
  stop,
  range,
  showLoop: (track) => {
    updateTransportUI(track);
    draw();
  },
});
