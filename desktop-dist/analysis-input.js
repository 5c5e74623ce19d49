// The analysis worker's input: one mono signal of the whole file, from frame 0 (not from
// Sample 0), resampled to 44,100 Hz.
import { ANALYSIS_RATE } from './tonal-analysis.js';

// The energy test reads every 64th frame.
const ENERGY_STRIDE = 64;
// Below this share of the louder channel's energy, the mix of the two counts as cancelled.
const CANCELLED_MIX = 0.05;

// The mono signal at the file's own rate: the mix (L + R) × 0.5 of a stereo file, or its
// louder channel alone when the mix cancels out (a channel in opposite phase to the
// other); a mono file's one channel. A channel is handed back as it is, not copied.
export function monoSignal(channels) {
  const left = channels[0];
  const right = channels[1] ?? left;
  let leftEnergy = 0;
  let rightEnergy = 0;
  let mixEnergy = 0;
  for (let i = 0; i < left.length; i += ENERGY_STRIDE) {
    leftEnergy += left[i] * left[i];
    rightEnergy += right[i] * right[i];
    mixEnergy += ((left[i] + right[i]) * (left[i] + right[i])) / 4;
  }
  if (mixEnergy < CANCELLED_MIX * Math.max(leftEnergy, rightEnergy)) return rightEnergy > leftEnergy ? right : left;
  if (right === left) return left;
  return left.map((value, i) => (value + right[i]) * 0.5);
}

// The signal rendered at 44,100 Hz by the engine's offline rendering, also when it is at
// that rate already.
export async function resampleForAnalysis(samples, rate) {
  // The product first: it is exact, so a whole number of frames at 44,100 Hz is not
  // rounded up for a division's error (560 frames at 8,000 Hz are 3,087, not 3,088).
  const length = Math.ceil((samples.length * ANALYSIS_RATE) / rate);
  const context = new OfflineAudioContext(1, length, ANALYSIS_RATE);
  const buffer = new AudioBuffer({ length: samples.length, numberOfChannels: 1, sampleRate: rate });
  buffer.copyToChannel(samples, 0);
  const source = new AudioBufferSourceNode(context, { buffer });
  source.connect(context.destination);
  source.start(0);
  return (await context.startRendering()).getChannelData(0);
}
