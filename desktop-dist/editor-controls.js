// The editor's fields as the page shows them: the heading, the export line, the zoom and
// height readouts, the transport buttons and the mixer.
import { audioBasename, exportName } from './audio.js';
import { $ } from './dom.js';
import { gainReadout, trackMetaLine, trimText, zoomLevel, zoomReadout } from './editor-view.js';
import { canExport, isBusy, tempoUsable } from './session.js';

export const EXPORT_HINT = 'BPM und Tonart für den Export festlegen';
const PLAY_LABEL = 'Ab Schnitt abspielen';
const STOP_LABEL = 'Wiedergabe stoppen';

export function showTrackHeading(track) {
  $('track-name').textContent = audioBasename(track.file.name);
  $('track-meta').textContent = trackMetaLine(track.buffer, track.format);
}

// The Sample 0 line, the export file name (or what is missing for it) and the button.
export function showExportLine(track, exporting) {
  $('trim-info').textContent = trimText(track.start, track.buffer.sampleRate);
  const exportable = canExport(track);
  $('filename').textContent = exportable ? exportName(track.file.name, track.key, track.bpm) : EXPORT_HINT;
  $('export').disabled = exporting || !exportable;
}

export function updateZoomUI(track) {
  if (!track?.buffer) return;
  $('wave-zoom').value = String(zoomLevel(track.waveZoom));
  $('wave-zoom-value').textContent = zoomReadout(track);
}

export function showGain(value) {
  $('wave-gain').value = String(value);
  $('wave-gain-value').textContent = gainReadout(value);
}

// The metronome button: pressed while on, disabled without a usable tempo or while the
// track is busy.
export function showMetronomeButton(track, metronomeEnabled) {
  const button = $('metronome');
  button.classList.toggle('active', metronomeEnabled);
  button.setAttribute('aria-pressed', String(metronomeEnabled));
  button.disabled = !tempoUsable(track.bpm) || isBusy(track);
}

export function showPlayButton(playing) {
  const button = $('play');
  button.querySelector('.material-symbols-rounded').textContent = playing ? 'stop' : 'play_arrow';
  button.setAttribute('aria-label', playing ? STOP_LABEL : PLAY_LABEL);
}

function percent(level) {
  return Math.round(level * 100);
}

// The mixer shows only while the metronome is on.
export function updateMixUI(mix, metronomeEnabled) {
  $('transport-mix').hidden = !metronomeEnabled;
  for (const [id, level] of [
    ['audio-volume', mix.audio],
    ['metronome-volume', mix.metronome],
  ]) {
    $(id).value = String(percent(level));
    $(`${id}-value`).textContent = `${percent(level)}%`;
  }
}

// The height slider stands upright; the zoom slider takes its length.
export function watchGainSliderLength() {
  const slider = $('wave-gain');
  new ResizeObserver(() => {
    const height = slider.getBoundingClientRect().height;
    if (height) document.documentElement.style.setProperty('--wave-slider-length', `${height}px`);
  }).observe(slider);
}
