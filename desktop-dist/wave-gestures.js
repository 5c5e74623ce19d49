// Gestures over the waveform and the page: Ctrl- or Meta-wheel zooms the waveform through
// its zoom slider (never the page), Shift-wheel announces a pan, and Space plays or stops
// the track in the editor. Runs last of the page's modules.
import { $ } from './dom.js';
import { panDetail, spacePlays, wheelDelta, wheelGesture, wheelZoom } from './wave-gesture-rules.js';

// Where Space belongs to the focused element: typing, choosing, or its own click.
const SPACE_TAKERS =
  'input, select, textarea, button, a, [contenteditable=""], [contenteditable="true" i], [contenteditable="plaintext-only" i]';

function zoomByWheel(slider, delta) {
  const next = wheelZoom(slider.value, delta, Number(slider.min), Number(slider.max));
  if (next === null) return;
  slider.value = String(next);
  slider.dispatchEvent(new Event('input', { bubbles: true }));
}

function wheel(event, wave, slider) {
  const delta = wheelDelta(event);
  const gesture = wheelGesture(event);
  if (delta === 0 || !gesture) return;
  event.preventDefault();
  if (gesture === 'zoom') zoomByWheel(slider, delta);
  else wave.dispatchEvent(new CustomEvent('brv-wave-pan', { detail: panDetail(delta) }));
}

function keydown(event, play, editor) {
  const inControl = event.target instanceof Element && event.target.closest(SPACE_TAKERS) !== null;
  if (!spacePlays(event, { inControl, playDisabled: play.disabled, editorHidden: editor.hidden })) return;
  event.preventDefault();
  play.click();
}

function startWaveGestures() {
  const wave = $('wave');
  const slider = $('wave-zoom');
  const play = $('play');
  const editor = $('editor-content');
  if (!wave || !slider || !play || !editor) return;
  wave.addEventListener('wheel', (event) => wheel(event, wave, slider), { passive: false });
  document.addEventListener('keydown', (event) => keydown(event, play, editor));
}

startWaveGestures();
