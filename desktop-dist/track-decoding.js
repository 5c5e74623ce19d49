// The decoding step of the processing queue, for a track without audio: read the file,
// probe its rate, decode it at that rate, test the decoded audio against the limits and
// the session's memory budget, keep it on the track and find its Sample 0.
import { detectStart } from './audio.js';
import { CHANNELS_MESSAGE, DURATION_MESSAGE, MAX_CHANNELS, MAX_SECONDS, probeFormat } from './format-probe.js';
import { MEMORY_MESSAGE, fitsMemoryBudget } from './session.js';
import { readWavSamples } from './wav-samples.js';
import { withinLimit } from './within-limit.js';

export const DAMAGED_MESSAGE =
  'Diese Audiodatei ist beschädigt oder ihr Codec wird von deinem Browser nicht unterstützt. Bitte als PCM-WAV oder FLAC versuchen.';

// Some engines never answer for a damaged file (WebKitGTK with an M4A that lacks its media
// data); past this limit the file counts as damaged and the queue goes on. Generous, so that
// no valid file reaches it however large: a start-up share, and time for every mebibyte and
// every declared second.
const DECODE_BASE_MS = 20_000;
const DECODE_MS_PER_MIB = 1_000;
const DECODE_MS_PER_SECOND = 250;

export function decodeLimitMs(byteLength, seconds) {
  return DECODE_BASE_MS + (DECODE_MS_PER_MIB * byteLength) / 1048576 + DECODE_MS_PER_SECOND * (Number.isFinite(seconds) ? seconds : 0);
}

// decodeAudioData converts to its context's rate; a context at the file's own rate keeps
// the rate, and the decoded channel count is the file's whatever the context's is. The
// bytes' memory goes to the decoder.
async function decodeAt(rate, bytes, limitMs) {
  const context = new OfflineAudioContext(2, 1, rate);
  try {
    return await withinLimit(context.decodeAudioData(bytes.buffer), limitMs, DAMAGED_MESSAGE);
  } catch (error) {
    throw new Error(DAMAGED_MESSAGE, { cause: error });
  }
}

// WebKitGTK hands out no frames of a WAV whose odd-sized data chunk ends in its pad byte
// (24-bit mono of an odd sample count), where other engines decode every frame; the page
// then reads the samples itself, so that both engines give the same frames.
async function wavFramesOf(file, buffer) {
  if (buffer.length > 0) return buffer;
  const wav = readWavSamples(new Uint8Array(await file.arrayBuffer()));
  if (!wav || wav.channels[0].length === 0) return buffer;
  const read = new AudioBuffer({ length: wav.channels[0].length, numberOfChannels: wav.channels.length, sampleRate: wav.rate });
  wav.channels.forEach((channel, index) => read.copyToChannel(channel, index));
  return read;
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
  const decoded = await decodeAt(probe.rate, bytes, decodeLimitMs(bytes.length, probe.seconds));
  const buffer = cutToGapless(await wavFramesOf(track.file, decoded), probe.gapless);
  // A file that holds less than its header says (a recorder stopped before it fixed the
  // header, an interrupted copy) keeps what it holds; only a file without audio is refused.
  if (buffer.length === 0) throw new Error(DAMAGED_MESSAGE);
  if (buffer.duration > MAX_SECONDS) throw new Error(DURATION_MESSAGE);
  if (buffer.numberOfChannels > MAX_CHANNELS) throw new Error(CHANNELS_MESSAGE);
  if (!fitsMemoryBudget(tracks, buffer)) throw new Error(MEMORY_MESSAGE);
  track.buffer = buffer;
  const detection = detectStart(channelsOf(buffer), buffer.sampleRate, track.threshold);
  track.start = detection.sample;
  track.silent = detection.silent;
}
