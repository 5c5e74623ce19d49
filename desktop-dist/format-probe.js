// Format probing before decoding: the sample rate that the decoding context must run at,
// so that the decoded audio keeps the file's own rate, the track's format label, and what
// the file declares of its length (for an MP3, its encoder's gapless extent). MP3 files
// are read by their frame headers; every other container by music-metadata, whose duration
// and channel count are tested against the session's limits here.
import { AUDIO_EXTENSION, mp3Gapless, mp3Rate } from './audio.js';
import { parseBuffer } from './vendor/metadata.js';

export const UNKNOWN_FORMAT_MESSAGE = 'Audioformat nicht erkannt. Bitte eine gültige WAV, FLAC, OGG, M4A, AAC oder MP3 auswählen.';
export const RATE_MESSAGE = 'Die Samplerate wird nicht unterstützt (8–96 kHz). Bitte die Datei vorher konvertieren.';
export const DURATION_MESSAGE = 'Maximal 20 Minuten pro Track.';
export const CHANNELS_MESSAGE = 'Bitte eine Mono- oder Stereo-Datei verwenden.';

const MIN_RATE = 8000;
const MAX_RATE = 96000;
export const MAX_SECONDS = 1200;
export const MAX_CHANNELS = 2;
// Opus always decodes at 48 kHz, whatever input rate its header names.
const OPUS_RATE = 48000;

export function isMp3Name(name) {
  return /\.mp3$/i.test(name);
}

// No MIME type is passed: the probe picks its parser from the name's ending and, where it
// has none (".wave"), from the first bytes.
async function containerFormat(name, bytes) {
  let metadata;
  try {
    metadata = await parseBuffer(bytes, { path: name, size: bytes.length }, { skipCovers: true, skipPostHeaders: true });
  } catch (error) {
    throw new Error(UNKNOWN_FORMAT_MESSAGE, { cause: error });
  }
  if (!metadata.format.sampleRate) throw new Error(UNKNOWN_FORMAT_MESSAGE);
  return metadata.format;
}

// What decoding needs to know: `rate`, the sample rate to decode at; for an MP3 its
// `gapless` extent (mp3Gapless), for other files `seconds`, the duration they declare. Sets `format` on the
// track on the way, as soon as it is known.
export async function probeFormat(track, bytes) {
  const name = track.file.name;
  if (isMp3Name(name)) {
    const rate = mp3Rate(bytes);
    track.format = 'MP3';
    return { rate, gapless: mp3Gapless(bytes) };
  }
  const format = await containerFormat(name, bytes);
  const rate = /opus/i.test(format.codec ?? '') ? OPUS_RATE : format.sampleRate;
  track.format = name.match(AUDIO_EXTENSION)[1].toUpperCase();
  if (!Number.isInteger(rate) || rate < MIN_RATE || rate > MAX_RATE) throw new Error(RATE_MESSAGE);
  if (format.duration > MAX_SECONDS) throw new Error(DURATION_MESSAGE);
  if (format.numberOfChannels > MAX_CHANNELS) throw new Error(CHANNELS_MESSAGE);
  return { rate, seconds: format.duration };
}
