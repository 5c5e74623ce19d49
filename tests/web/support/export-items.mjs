// Export items as the page builds them, with short generated audio.
import { exportName } from '../../../desktop-dist/audio.js';

export function tone(frames, cycle, level = 0.8) {
  return Float32Array.from({ length: frames }, (_, i) => level * Math.sin((2 * Math.PI * i) / cycle));
}

export function exportItem(sourceName, { key = 'A Minor', bpm = 120, rate = 44100, start = 0, frames = 600, stereo = true, name } = {}) {
  const channels = stereo ? [tone(frames, 50 + sourceName.length), tone(frames, 70)] : [tone(frames, 40)];
  return { name: name ?? exportName(sourceName, key, bpm), sourceName, bpm, key, rate, start, channels };
}
