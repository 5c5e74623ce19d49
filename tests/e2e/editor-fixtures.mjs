// What the editor and playback tests share: a short piece of music after one second of
// silence, and the page function that tells when the selected track is prepared.
import { execFileSync } from 'node:child_process';

// No dither: the silence stays digital silence.
const sox = (...args) => execFileSync('sox', ['-D', ...args], { stdio: ['ignore', 'ignore', 'pipe'] });

// Nine seconds at 44,100 Hz in stereo: one second of silence, then eight of an A major
// triad under a click on every half second.
export function musicFile(file) {
  const chord = `${file}-chord.wav`;
  const clicks = `${file}-clicks.wav`;
  sox('-n', '-r', '44100', '-c', '1', chord, 'synth', '8', 'sine', '220', 'sine', '277.18', 'sine', '329.63', 'vol', '0.3');
  sox('-R', '-n', '-r', '44100', '-c', '1', clicks, 'synth', '0.008', 'whitenoise', 'fade', '0', '0.008', '0.006', 'pad', '0', '0.492', 'repeat', '15');
  sox('-m', '-v', '0.6', clicks, '-v', '0.5', chord, '-c', '2', file, 'pad', '1');
  return file;
}

// A page function: the selected track has finished its analysis, well or not.
export function selectedTrackSettled() {
  return import('./app.js').then((app) => ['ready', 'error'].includes(app.current()?.status));
}
