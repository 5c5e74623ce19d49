// Where the waveform drawing puts things, without a canvas: sample and amplitude positions,
// the beat grid from Sample 0, the per-column reading and the Sample 0 flag.
import { BEATS_PER_BAR } from './audio.js';
import { tempoUsable } from './session.js';

// Full scale after gain reaches this share of the height on either side of the centre.
const DEFLECTION = 0.43;
// The grid stops at this beat index, whatever the window.
const MAX_BEAT_INDEX = 100000;
// A wide column reads every step-th sample, so that it costs about 200 to 399 reads.
const READS_PER_COLUMN = 200;
export const FLAG_WIDTH = 66;
export const FLAG_HEIGHT = 17;
const FLAG_TEXT_INSET = 4;
export const FLAG_TEXT_BASELINE = 12;

// The x of sample index s in a window of n samples from a, w pixels wide.
export function sampleX(s, a, n, w) {
  return ((s - a) / n) * w;
}

// The y of amplitude v at gain g on a canvas h pixels high; positive amplitudes upward.
export function valueY(v, h, gain) {
  return h / 2 - Math.min(1, Math.max(-1, v * gain)) * DEFLECTION * h;
}

// The height slider's value as a gain: at least 1, 1 for anything that is not a number.
export function waveGain(value) {
  const gain = Number(value);
  return Number.isFinite(gain) ? Math.max(1, gain) : 1;
}

// The grid stands while a loop is set or the metronome is on, at a tempo of 20–400 BPM.
export function gridShown(loopEnabled, metronomeEnabled, bpm) {
  return (loopEnabled || metronomeEnabled) && tempoUsable(bpm);
}

// The beats in the window [a, b], counted from Sample 0 (negative before it): each with its
// sample position and whether it begins a bar.
export function beatLines(start, sampleRate, bpm, a, b) {
  const period = (sampleRate * 60) / bpm;
  const lines = [];
  for (let k = Math.ceil((a - start) / period); start + k * period <= b && k < MAX_BEAT_INDEX; k += 1) {
    lines.push({ at: start + k * period, bar: k % BEATS_PER_BAR === 0 });
  }
  return lines;
}

// One column per pixel: how many samples it covers and how far apart the read ones lie.
export function columnReading(n, w) {
  const bucket = Math.max(1, Math.floor(n / w));
  return { bucket, step: Math.max(1, Math.floor(bucket / READS_PER_COLUMN)) };
}

// The first sample of column x and the end of its samples.
export function columnSpan(x, a, b, w, bucket) {
  const begin = a + Math.floor((x / w) * (b - a));
  return [begin, Math.min(b, begin + bucket)];
}

// The lowest and highest of the read samples, both starting at 0 so that a column always
// reaches the centre line.
export function columnExtent(samples, begin, end, step) {
  let min = 0;
  let max = 0;
  for (let i = begin; i < end; i += step) {
    const value = samples[i];
    if (value < min) min = value;
    else if (value > max) max = value;
  }
  return [min, max];
}

// The flag's box and text, right of the Sample 0 line at cut, pushed inside at the right
// edge; none when the line lies outside the canvas.
export function flagPosition(cut, w) {
  if (cut < 0 || cut > w) return null;
  return {
    box: Math.min(w - FLAG_WIDTH, Math.max(0, cut)),
    text: Math.min(w - FLAG_WIDTH + FLAG_TEXT_INSET, Math.max(FLAG_TEXT_INSET, cut + FLAG_TEXT_INSET)),
  };
}

// The loop's area clamped to the canvas, none when nothing of it shows.
export function loopArea(x1, x2, w) {
  const left = Math.max(0, x1);
  const right = Math.min(w, x2);
  return right > left ? [left, right] : null;
}

// The legend's time of a sample, "1.200 s".
export function secondsText(sample, sampleRate) {
  return `${(sample / sampleRate).toFixed(3)} s`;
}
