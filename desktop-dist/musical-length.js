// The loop preview layer over the editor: clickable bar segments from Sample 0 painted on a
// canvas laid over the waveform, and the track's musical length in the transport status.
// A click previews a segment as a loop through the main module's `__brvLoopPreview`; a
// click on the segment that plays stops it. Built once at start-up, after the main module.
import { musicalLength } from './audio.js';
import { redrawAfterRedetection } from './desktop-editor.js';
import { $ } from './dom.js';
import { lengthText, trimReadout } from './length-readout.js';
import { segmentAt, segmentPaint, segmentsOf } from './loop-overlay-layout.js';
import { fitBackingStore } from './waveform.js';

const REFRESH_MS = 250;
const LABEL_FONT = '600 10px Arial';
const OVERLAY_LABEL = 'Automatisch erkannte Loop-Bereiche';

// What the layer works on; null when the page lacks any of it, and the layer then leaves
// the page as the main module built it.
function editorParts() {
  const wave = $('wave');
  const frame = wave?.closest('.wave-wrap');
  const status = document.querySelector('.transport-status');
  const preview = window.__brvLoopPreview;
  if (!wave || !frame || !status || !$('editor-content') || !preview) return null;
  return { wave, frame, status, preview };
}

function editorShown() {
  return !$('editor-content').hidden;
}

function createReadout({ status, preview }) {
  const info = document.createElement('span');
  info.id = 'length-info';
  info.hidden = true;
  status.append(info);

  function updateInfo() {
    if (!editorShown()) {
      info.hidden = true;
      return;
    }
    const state = preview.getState();
    const length = state && musicalLength(state.total, state.start, state.rate, state.bpm);
    info.hidden = !length;
    if (length) {
      info.classList.toggle('perfect', length.perfect);
      info.textContent = lengthText(length);
    }
    if (state) $('trim-info').textContent = trimReadout(state.start, state.rate);
  }
  return updateInfo;
}

function createOverlay({ wave, frame, preview }) {
  const overlay = document.createElement('canvas');
  overlay.id = 'loop-wave-overlay';
  overlay.className = 'loop-wave-overlay';
  overlay.setAttribute('aria-label', OVERLAY_LABEL);
  frame.append(overlay);
  let hoverIndex = -1;
  let cachedSegments = [];
  let cachedState = null;

  // Lies exactly over the waveform; the backing store follows size and pixel ratio.
  function resizeOverlay() {
    const width = Math.max(1, wave.clientWidth);
    const height = Math.max(1, wave.clientHeight);
    Object.assign(overlay.style, { left: `${wave.offsetLeft}px`, top: `${wave.offsetTop}px`, width: `${width}px`, height: `${height}px` });
    return { ctx: fitBackingStore(overlay, width, height), width, height };
  }

  function paintSegment(ctx, paint, height) {
    ctx.fillStyle = paint.fill;
    ctx.fillRect(paint.left, 0, paint.right - paint.left, height);
    ctx.strokeStyle = paint.edge.colour;
    ctx.lineWidth = paint.edge.width;
    for (const x of paint.edges) {
      ctx.beginPath();
      ctx.moveTo(x, 0);
      ctx.lineTo(x, height);
      ctx.stroke();
    }
    const { label } = paint;
    if (!label) return;
    ctx.fillStyle = label.box.fill;
    ctx.fillRect(label.box.x, label.box.y, label.box.width, label.box.height);
    ctx.fillStyle = label.colour;
    ctx.textAlign = 'center';
    ctx.fillText(label.text, label.textX, label.baseline);
  }

  function drawOverlay() {
    const { ctx, width, height } = resizeOverlay();
    ctx.clearRect(0, 0, width, height);
    cachedState = preview.getState();
    cachedSegments = segmentsOf(cachedState, editorShown());
    if (cachedSegments.length === 0) {
      overlay.style.cursor = 'default';
      return;
    }
    ctx.font = LABEL_FONT;
    const measure = (text) => ctx.measureText(text).width;
    for (const segment of cachedSegments) {
      const paint = segmentPaint(segment, cachedState, hoverIndex, width, height, measure);
      if (paint) paintSegment(ctx, paint, height);
    }
  }

  function segmentUnder(event) {
    const state = cachedState ?? preview.getState();
    if (!state || cachedSegments.length === 0) return null;
    const box = overlay.getBoundingClientRect();
    return segmentAt(cachedSegments, state, event.clientX - box.left, box.width);
  }

  function hover(index) {
    if (index === hoverIndex) return;
    hoverIndex = index;
    overlay.style.cursor = index >= 0 ? 'pointer' : 'default';
    drawOverlay();
  }

  function swallow(event) {
    event.preventDefault();
    event.stopPropagation();
  }

  // A click on the segment that plays stops it; any other click previews its segment.
  async function click(event) {
    swallow(event);
    const segment = segmentUnder(event);
    if (!segment) return;
    const state = preview.getState();
    const playingThis =
      state?.previewActive && state.playing && state.loopStart === segment.startSample && state.loopEnd === segment.endSample;
    if (playingThis) preview.stopPreview();
    else await preview.preview(segment.startSample, segment.endSample);
    drawOverlay();
  }

  // The wheel never scrolls the page over the waveform; the waveform's own gestures get it.
  function forwardWheel(event) {
    event.preventDefault();
    const { deltaX, deltaY, deltaZ, deltaMode, ctrlKey, metaKey, shiftKey, altKey } = event;
    wave.dispatchEvent(
      new WheelEvent('wheel', { deltaX, deltaY, deltaZ, deltaMode, ctrlKey, metaKey, shiftKey, altKey, bubbles: false, cancelable: true }),
    );
  }

  overlay.addEventListener('pointermove', (event) => hover(segmentUnder(event)?.index ?? -1));
  overlay.addEventListener('pointerleave', () => hover(-1));
  overlay.addEventListener('pointerdown', swallow);
  overlay.addEventListener('click', click);
  overlay.addEventListener('wheel', forwardWheel, { passive: false });
  return drawOverlay;
}

// Previews end with the transport: the play button first clears them (then plays from
// Sample 0 or stops the loop), and a tempo change stops them and redraws the segments.
function tiePreviewsToTransport(preview, refresh) {
  $('play')?.addEventListener('click', () => preview.clearLoopOnly(), { capture: true });
  const tempoChanged = () => {
    preview.stopPreview();
    refresh();
  };
  $('bpm')?.addEventListener('input', tempoChanged);
  $('bpm')?.addEventListener('change', refresh);
  $('half')?.addEventListener('click', tempoChanged);
  $('double')?.addEventListener('click', tempoChanged);
}

function startLoopPreviewLayer() {
  const parts = editorParts();
  if (!parts) return;
  const updateInfo = createReadout(parts);
  const drawOverlay = createOverlay(parts);
  const refresh = () => {
    updateInfo();
    drawOverlay();
  };
  tiePreviewsToTransport(parts.preview, refresh);
  redrawAfterRedetection(refresh);
  $('wave-zoom')?.addEventListener('input', drawOverlay);
  window.addEventListener('resize', drawOverlay);
  new ResizeObserver(drawOverlay).observe(parts.wave);
  setInterval(refresh, REFRESH_MS);
  refresh();
}

startLoopPreviewLayer();
