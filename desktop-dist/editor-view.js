// The editor's rules without DOM: the visible window of a track at its zoom, and the texts
// of the technical line, the Sample 0 line and the two slider readouts.

const MAX_ZOOM = 100;
// At full zoom the window holds 20 ms of audio.
const MIN_WINDOW_SECONDS = 0.02;
const MIN_WINDOW_SAMPLES = 2;
// The focus (Sample 0 or the loop start) stands this far into the window from its left.
const FOCUS_SHARE = 0.35;
// Below this factor the zoom readout shows one decimal.
const WHOLE_FACTOR_FROM = 10;

// The slider's value as a zoom level: 0 to 100, 0 for anything that is not a number.
export function zoomLevel(value) {
  const z = Number(value);
  if (!Number.isFinite(z)) return 0;
  return Math.min(MAX_ZOOM, Math.max(0, z));
}

// The number of visible samples: the whole track at 0, 20 ms at 100, and every step of the
// slider shrinks the window by the same factor.
export function zoomSamples(track) {
  const buffer = track?.buffer;
  if (!buffer) return 0;
  const length = buffer.length;
  const z = zoomLevel(track.waveZoom);
  // An empty buffer has no window to shrink.
  if (z === 0 || length === 0) return length;
  const least = Math.max(MIN_WINDOW_SAMPLES, Math.min(length, Math.round(buffer.sampleRate * MIN_WINDOW_SECONDS)));
  return Math.max(least, Math.min(length, Math.round(length * (least / length) ** (z / MAX_ZOOM))));
}

// A loop counts once it is on and has a length.
export function loopSet(track) {
  return Boolean(track.loopEnabled) && track.loopEnd > track.loopStart;
}

function focusOf(track) {
  return loopSet(track) ? track.loopStart : track.start;
}

// The visible window [a, b) of sample indices: the focus 35 % into it, unless the window
// meets an end of the track. There is no panning.
export function range(track) {
  const length = track?.buffer?.length ?? 0;
  const size = zoomSamples(track);
  if (size >= length) return [0, length];
  const a = Math.max(0, Math.min(length - size, Math.round(focusOf(track) - FOCUS_SHARE * size)));
  return [a, a + size];
}

// "1×" for the whole track; otherwise how many times the window fits into the track.
export function zoomReadout(track) {
  if (zoomLevel(track.waveZoom) === 0) return '1×';
  const factor = track.buffer.length / Math.max(1, zoomSamples(track));
  return factor < WHOLE_FACTOR_FROM ? `${factor.toFixed(1)}×` : `${Math.round(factor)}×`;
}

function minutesAndSeconds(seconds) {
  const whole = Math.floor(seconds);
  return `${Math.floor(whole / 60)}:${String(whole % 60).padStart(2, '0')}`;
}

// "3:25 · 48.0 kHz · Mono · MP3": duration rounded down, rate in kHz with one decimal.
export function trackMetaLine(buffer, format) {
  const channels = buffer.numberOfChannels === 2 ? 'Stereo' : 'Mono';
  return `${minutesAndSeconds(buffer.duration)} · ${(buffer.sampleRate / 1000).toFixed(1)} kHz · ${channels} · ${format}`;
}

// What trimming to Sample 0 takes off the front, in ms with two decimals.
export function trimMs(start, sampleRate) {
  return ((start / sampleRate) * 1000).toFixed(2);
}

export function trimText(start, sampleRate) {
  return `${trimMs(start, sampleRate)} ms entfernt`;
}

export function gainReadout(value) {
  return `${value}×`;
}
