// The arithmetic of the waveform's gestures, without DOM: how far a wheel step zooms or
// pans, and when Space plays.

// Pan steps, as a share of the view: a wheel step of 500 is the largest.
const PAN_PER_DELTA = 1 / 500;
const MIN_PAN = 0.06;
const MAX_PAN = 0.2;
// Zoom steps, in slider units: a wheel step of 18 is one unit, between 2 and 8 a step.
const DELTA_PER_ZOOM_UNIT = 18;
const MIN_ZOOM_STEP = 2;
const MAX_ZOOM_STEP = 8;
// A change smaller than this is no change of the slider.
const LEAST_ZOOM_CHANGE = 0.01;

const clamp = (value, low, high) => Math.min(high, Math.max(low, value));

// A wheel turned sideways (or a touchpad swiped sideways) reports on the other axis.
export function wheelDelta({ deltaX, deltaY }) {
  return deltaY !== 0 ? deltaY : deltaX;
}

// What the gesture of a wheel step is: zoom with Ctrl or Meta (Shift may be held too),
// pan with Shift alone, and nothing otherwise, which leaves the step to the page.
export function wheelGesture({ ctrlKey, metaKey, shiftKey }) {
  if (ctrlKey || metaKey) return 'zoom';
  return shiftKey ? 'pan' : null;
}

export function panDetail(delta) {
  return { direction: Math.sign(delta), amount: clamp(Math.abs(delta) * PAN_PER_DELTA, MIN_PAN, MAX_PAN) };
}

// The zoom slider's next value for a wheel step, or null when it stays. Turning the wheel
// away from the user (a negative step) zooms in.
export function wheelZoom(value, delta, min = 0, max = 100) {
  const current = Number.isFinite(Number(value)) ? Number(value) : 0;
  const speed = clamp(Math.abs(delta) / DELTA_PER_ZOOM_UNIT, MIN_ZOOM_STEP, MAX_ZOOM_STEP);
  const next = clamp(delta < 0 ? current + speed : current - speed, min, max);
  if (Math.abs(next - current) < LEAST_ZOOM_CHANGE) return null;
  return Math.floor(next + 0.5);
}

// Space plays only when pressed alone, not repeated, outside anything that takes typing or
// handles Space itself, and only while the editor shows a track that can play.
export function spacePlays(key, { inControl, playDisabled, editorHidden }) {
  if (key.code !== 'Space' || key.repeat) return false;
  if (key.ctrlKey || key.metaKey || key.altKey || key.shiftKey) return false;
  return !inControl && !playDisabled && !editorHidden;
}
