// The decoding step of the processing queue, for a track without audio: read the file,
// probe its rate, decode it at that rate, test the decoded audio against the limits and
// the session's memory budget, keep it on the track and find its Sample 0.
import { detectStart } from './audio.js';
import { CHANNELS_MESSAGE, DURATION_MESSAGE, MAX_CHANNELS, MAX_SECONDS, probeFormat } from './format-probe.js';
import { MEMORY_MESSAGE, fitsMemoryBudget } from './session.js';

export const DAMAGED_MESSAGE =
  'Diese Audiodatei ist beschädigt oder ihr Codec wird von deinem Browser nicht unterstützt. Bitte als PCM-WAV oder FLAC versuchen.';

// decodeAudioData converts to its context's rate; a context at the file's own rate keeps
// the rate, and the decoded channel count is the file's whatever the context's is.
async function decodeAt(rate, bytes) {
  const context = new OfflineAudioContext(2, 1, rate);
  try {
    return await context.decodeAudioData(bytes.buffer);
  } catch (error) {
    throw new Error(DAMAGED_MESSAGE, { cause: error });
  }
}

// Some engines cut an MP3 to the extent its encoder declared, others hand out the encoder
// delay and padding as well (about 1105 leading samples); the same cut in every engine
// keeps Sample 0 and the length the same.
function cutToGapless(buffer, gapless) {
  if (gapless?.total !== buffer.length) return buffer;
  const cut = new AudioBuffer({ length: gapless.length, numberOfChannels: buffer.numberOfChannels, sampleRate: buffer.sampleRate });
  for (let channel = 0; channel < buffer.numberOfChannels; channel++) {
    cut.copyToChannel(buffer.getChannelData(channel).subarray(gapless.skip, gapless.skip + gapless.length), channel);
  }
  return cut;
}

// Lossy codecs add priming and padding of fewer frames than this, which a declared length
// may or may not count.
const CODEC_SLACK_FRAMES = 4096;

// Decoders hand out what they could read of a cut-off file, or nothing at all; a file
// that holds less than it declares is damaged all the same.
function isDamaged(buffer, probe) {
  const declaredFrames = probe.gapless ? probe.gapless.length : probe.seconds * buffer.sampleRate;
  return buffer.length === 0 || probe.cutShort || buffer.length < declaredFrames - CODEC_SLACK_FRAMES;
}

// The decoded audio's channels, as views (not copies).
export function channelsOf(buffer) {
  return Array.from({ length: buffer.numberOfChannels }, (_, channel) => buffer.getChannelData(channel));
}

// On success the track has `buffer`, `format`, `start` and `silent`; a failure is an error
// with the user's text, and leaves the track without audio. `tracks` is the session's
// live list: tracks removed while this file was decoded no longer count in the budget.
export async function decodeTrack(track, tracks) {
  const bytes = new Uint8Array(await track.file.arrayBuffer());
  const probe = await probeFormat(track, bytes);
  const buffer = cutToGapless(await decodeAt(probe.rate, bytes), probe.gapless);
  if (isDamaged(buffer, probe)) throw new Error(DAMAGED_MESSAGE);
  if (buffer.duration > MAX_SECONDS) throw new Error(DURATION_MESSAGE);
  if (buffer.numberOfChannels > MAX_CHANNELS) throw new Error(CHANNELS_MESSAGE);
  if (!fitsMemoryBudget(tracks, buffer)) throw new Error(MEMORY_MESSAGE);
  track.buffer = buffer;
  const detection = detectStart(channelsOf(buffer), buffer.sampleRate, track.threshold);
  track.start = detection.sample;
  track.silent = detection.silent;
}
