// The shared audio module: pure functions without DOM, clock or I/O, imported by the page,
// by its workers and by the logic tests. Sections: file names, tempo text, musical length
// and export metadata, WAV encoding, export file name.

// ---------------------------------------------------------------------------------------
// File names

// An accepted audio file name; the capture is the ending without its full stop.
export const AUDIO_EXTENSION = /\.(mp3|wav|wave|flac|ogg|oga|opus|m4a|aac)$/i;

// The name without its final accepted ending; any other name comes back unchanged.
export function audioBasename(name) {
  return String(name).replace(AUDIO_EXTENSION, '');
}

// ---------------------------------------------------------------------------------------
// Tempo text

// Every tempo written as text: two decimals, halves upward, without trailing zeros
// (128, 99.5, 120.12). toFixed rounds the exact binary value and takes the larger
// neighbour on a tie, so 120.125 (exact) gives 120.13 while 120.005, stored as
// 120.00499…, gives 120; scaling by 100 first would round the wrong number.
export function tempoText(bpm) {
  return Number(bpm)
    .toFixed(2)
    .replace(/(\.\d*?)0+$/, '$1')
    .replace(/\.$/, '');
}

// ---------------------------------------------------------------------------------------
// Musical length and export metadata

const STANDARD_BARS = [1, 2, 4, 8, 16, 32];
const STANDARD_BARS_REACH = 0.25;
const BEATS_PER_BAR = 4;

const NOTE_INDEX = new Map(['C', 'C#', 'D', 'D#', 'E', 'F', 'F#', 'G', 'G#', 'A', 'A#', 'B'].map((name, index) => [name, index]));
const MIDDLE_C = 60;

// The profiles whose DAWs read the acid chunk.
const DAW_ACID_PROFILES = new Set(['universal', 'studio-one', 'cubase', 'fl-studio', 'pro-tools', 'bitwig', 'reaper']);

const SOFTWARE = 'Brelvane';
const DEFAULT_NAME = 'Track';

function positiveNumber(value) {
  return typeof value === 'number' && value > 0;
}

// A loop may miss its exact length by 2 ms, and by at least one sample.
function loopTolerance(rate) {
  return Math.max(1, rate * 0.002);
}

function nearestStandardBars(bars) {
  let nearest = STANDARD_BARS[0];
  for (const candidate of STANDARD_BARS) {
    if (Math.abs(candidate - bars) < Math.abs(nearest - bars)) nearest = candidate;
  }
  return nearest;
}

// The length from Sample 0 to the end in beats and bars, and whether it is a standard
// bar count within the loop tolerance; null when the input cannot be measured.
export function musicalLength(totalSamples, start, rate, bpm, beatsPerBar = BEATS_PER_BAR) {
  const measurable =
    Number.isInteger(totalSamples) &&
    Number.isInteger(start) &&
    totalSamples > 0 &&
    start >= 0 &&
    start < totalSamples &&
    positiveNumber(rate) &&
    positiveNumber(bpm) &&
    positiveNumber(beatsPerBar);
  if (!measurable) return null;
  const samples = totalSamples - start;
  const seconds = samples / rate;
  const beats = (seconds * bpm) / 60;
  const bars = beats / beatsPerBar;
  const nearest = nearestStandardBars(bars);
  const deviationSamples = samples - (nearest * beatsPerBar * rate * 60) / bpm;
  const close = Math.abs(bars - nearest) <= STANDARD_BARS_REACH;
  return {
    samples,
    seconds,
    beats,
    bars,
    nearestBars: close ? nearest : null,
    deviationSamples,
    deviationMs: (deviationSamples / rate) * 1000,
    perfect: close && Math.abs(deviationSamples) <= loopTolerance(rate),
  };
}

function rootMidiOf(key) {
  const index = NOTE_INDEX.get(key.split(/\s+/)[0]);
  return index === undefined ? null : MIDDLE_C + index;
}

// What an exported WAV says about itself, for one track and one target profile; null
// when the track has no tempo or no usable sizes, and the file then carries no metadata.
export function wavExportMetadata(profile = 'universal', options) {
  const { bpm, key, totalSamples, start, rate, name } = options ?? {};
  const tempo = Number(bpm);
  const keyText = String(key ?? '').trim();
  const length = musicalLength(totalSamples, start, rate, tempo, BEATS_PER_BAR);
  if (!(tempo > 0) || !Number.isInteger(totalSamples) || !Number.isInteger(start) || !positiveNumber(rate)) return null;
  const profileText = String(profile ?? '') || 'universal';
  return {
    profile: profileText,
    tempo,
    key: keyText,
    rootMidi: rootMidiOf(keyText),
    beats: length ? Math.max(1, Math.round(length.beats)) : 1,
    meterNumerator: BEATS_PER_BAR,
    meterDenominator: BEATS_PER_BAR,
    exactLoop: length ? length.perfect : false,
    includeAcid: DAW_ACID_PROFILES.has(profileText),
    software: SOFTWARE,
    name: audioBasename(String(name ?? '') || DEFAULT_NAME),
    sampleRate: rate,
    startSample: start,
  };
}

// ---------------------------------------------------------------------------------------
// WAV encoding: 24-bit PCM from Sample 0, with acid and LIST/INFO chunks

const BYTES_PER_SAMPLE = 3;
const HEADER_SIZE = 44;
const MAX_RIFF_SIZE = 0xffffffff;
const HEADROOMS_DB = [-6, -8];
// The negative side of 24-bit PCM reaches one step further than the positive side.
const NEGATIVE_SCALE = 8388608;
const POSITIVE_SCALE = 8388607;

const ACID_BODY_SIZE = 24;
const ACID_METADATA = 0x10;
const ACID_ROOT_NOTE_VALID = 0x02;
const ACID_ONE_SHOT = 0x01;
const ACID_STRETCH = 0x04;
const ACID_UNKNOWN_FIELD = 0x8000;
const MAX_BEATS = 0xffffffff;
// A middle dot would come out of the single-byte conversion as "?".
const IKEY_SEPARATOR = ' - ';

const MESSAGE_CHANNELS = 'Nur Mono oder Stereo wird unterstützt.';
const MESSAGE_CUT_POINT = 'Ungültiger Schnittpunkt.';
const MESSAGE_LENGTHS = 'Audiokanäle haben unterschiedliche Längen.';
const MESSAGE_HEADROOM = 'Ungültiger Headroom-Wert.';
const MESSAGE_TOO_LARGE = 'Die WAV ist zu groß.';

function textOf(value) {
  return value == null ? '' : String(value);
}

// One byte per UTF-16 unit of the compatibility decomposition; anything outside
// printable ASCII becomes "?" (so Käse becomes Ka?se).
function ascii(text) {
  const decomposed = textOf(text).normalize('NFKD');
  const bytes = new Uint8Array(decomposed.length);
  for (let i = 0; i < decomposed.length; i++) {
    const unit = decomposed.charCodeAt(i);
    bytes[i] = unit >= 0x20 && unit <= 0x7e ? unit : 0x3f;
  }
  return bytes;
}

function concatBytes(parts) {
  const bytes = new Uint8Array(parts.reduce((size, part) => size + part.length, 0));
  let offset = 0;
  for (const part of parts) {
    bytes.set(part, offset);
    offset += part.length;
  }
  return bytes;
}

// One RIFF chunk; the pad byte after an odd body is not counted in its size field.
function chunk(id, body) {
  const bytes = new Uint8Array(8 + body.length + (body.length % 2));
  bytes.set(ascii(id));
  new DataView(bytes.buffer).setUint32(4, body.length, true);
  bytes.set(body, 8);
  return bytes;
}

function infoSubChunk(id, text) {
  return chunk(id, concatBytes([ascii(text), new Uint8Array(1)]));
}

function acidChunk(metadata) {
  const rootKnown = Number.isInteger(metadata.rootMidi);
  const beats = Math.round(Number(metadata.beats));
  const tempo = Number(metadata.tempo);
  const body = new DataView(new ArrayBuffer(ACID_BODY_SIZE));
  const flags = ACID_METADATA | (metadata.exactLoop ? ACID_STRETCH | (rootKnown ? ACID_ROOT_NOTE_VALID : 0) : ACID_ONE_SHOT);
  body.setUint32(0, flags, true);
  body.setUint16(4, rootKnown ? metadata.rootMidi : 0, true);
  body.setUint16(6, ACID_UNKNOWN_FIELD, true);
  body.setFloat32(8, 0, true);
  body.setUint32(12, beats >= 1 ? Math.min(beats, MAX_BEATS) : 1, true);
  body.setUint16(16, metadata.meterDenominator || BEATS_PER_BAR, true);
  body.setUint16(18, metadata.meterNumerator || BEATS_PER_BAR, true);
  body.setFloat32(20, Number.isNaN(tempo) ? 0 : tempo, true);
  return chunk('acid', new Uint8Array(body.buffer));
}

function listChunk(metadata) {
  const tempo = Number(metadata.tempo);
  const key = textOf(metadata.key);
  const tempoPart = Number.isNaN(tempo) || tempo === 0 ? '' : `${tempoText(tempo)} BPM`;
  const comment = [
    `DAW=${textOf(metadata.profile)}`,
    `BPM=${tempoText(tempo)}`,
    `KEY=${key || 'unknown'}`,
    `SAMPLE_RATE=${textOf(metadata.sampleRate)}`,
    `SAMPLE_0=${textOf(metadata.startSample)}`,
    `LOOP=${metadata.exactLoop ? 'yes' : 'no'}`,
  ].join('; ');
  return chunk(
    'LIST',
    concatBytes([
      ascii('INFO'),
      infoSubChunk('ISFT', textOf(metadata.software) || SOFTWARE),
      infoSubChunk('INAM', textOf(metadata.name) || DEFAULT_NAME),
      infoSubChunk('IKEY', [key, tempoPart].filter(Boolean).join(IKEY_SEPARATOR)),
      infoSubChunk('ICMT', comment),
    ]),
  );
}

// The chunks between "fmt " and "data", in file order.
function metadataChunks(metadata) {
  if (metadata == null) return [];
  return metadata.includeAcid ? [acidChunk(metadata), listChunk(metadata)] : [listChunk(metadata)];
}

function peakFrom(channels, start) {
  let peak = 0;
  for (const channel of channels) {
    for (let i = start; i < channel.length; i++) {
      const magnitude = Math.abs(channel[i]);
      if (magnitude > peak) peak = magnitude;
    }
  }
  return peak;
}

// Lowers a track whose peak from Sample 0 lies above the headroom's level to that
// level; never raises one.
function exportGain(channels, start, headroomDb) {
  const asNumber = Number(headroomDb);
  const decibels = Number.isNaN(asNumber) ? 0 : asNumber;
  if (decibels === 0) return 1;
  if (!HEADROOMS_DB.includes(decibels)) throw new Error(MESSAGE_HEADROOM);
  const target = 10 ** (decibels / 20);
  const peak = peakFrom(channels, start);
  return peak > target ? target / peak : 1;
}

function pcm24(sample) {
  if (Number.isNaN(sample)) return 0;
  const x = sample < -1 ? -1 : sample > 1 ? 1 : sample;
  return Math.floor(x < 0 ? x * NEGATIVE_SCALE + 0.5 : x * POSITIVE_SCALE + 0.5);
}

// Frame after frame, channel 0 then channel 1, low byte first; a Uint8Array store keeps
// the low eight bits, which is the two's complement byte also for negative values.
function writeSamples(bytes, offset, channels, start, gain) {
  const length = channels[0].length;
  const count = channels.length;
  let position = offset;
  for (let frame = start; frame < length; frame++) {
    for (let c = 0; c < count; c++) {
      const value = pcm24(channels[c][frame] * gain);
      bytes[position] = value;
      bytes[position + 1] = value >> 8;
      bytes[position + 2] = value >> 16;
      position += BYTES_PER_SAMPLE;
    }
  }
}

function checkChannels(channels, start) {
  const count = channels?.length ?? 0;
  if (count < 1 || count > 2) throw new Error(MESSAGE_CHANNELS);
  const length = channels[0].length;
  if (!Number.isInteger(start) || start < 0 || start >= length) throw new Error(MESSAGE_CUT_POINT);
  if (channels.some((channel) => channel.length !== length)) throw new Error(MESSAGE_LENGTHS);
}

function writeAscii(bytes, offset, text) {
  bytes.set(ascii(text), offset);
}

// The complete bytes of a 24-bit PCM WAV file of the frames from `start` to the end.
export function encodeWav(channels, rate, start = 0, headroomDb = 0, metadata = null) {
  checkChannels(channels, start);
  const gain = exportGain(channels, start, headroomDb);
  const extras = concatBytes(metadataChunks(metadata));
  const blockAlign = channels.length * BYTES_PER_SAMPLE;
  const dataSize = (channels[0].length - start) * blockAlign;
  const pad = dataSize % 2;
  const riffSize = HEADER_SIZE - 8 + extras.length + dataSize + pad;
  if (riffSize > MAX_RIFF_SIZE) throw new Error(MESSAGE_TOO_LARGE);

  const bytes = new Uint8Array(8 + riffSize);
  const view = new DataView(bytes.buffer);
  writeAscii(bytes, 0, 'RIFF');
  view.setUint32(4, riffSize, true);
  writeAscii(bytes, 8, 'WAVE');
  writeAscii(bytes, 12, 'fmt ');
  view.setUint32(16, 16, true);
  view.setUint16(20, 1, true);
  view.setUint16(22, channels.length, true);
  view.setUint32(24, rate, true);
  view.setUint32(28, rate * blockAlign, true);
  view.setUint16(32, blockAlign, true);
  view.setUint16(34, BYTES_PER_SAMPLE * 8, true);
  bytes.set(extras, 36);
  const dataHeader = 36 + extras.length;
  writeAscii(bytes, dataHeader, 'data');
  view.setUint32(dataHeader + 4, dataSize, true);
  writeSamples(bytes, dataHeader + 8, channels, start, gain);
  // The pad byte after odd sample data is already zero in the fresh array.
  return bytes;
}

// ---------------------------------------------------------------------------------------
// Export file name

const NAME_UNITS = 130;
// Characters that file systems or archive tools refuse in a name.
const UNSAFE_NAME_CHARACTERS = /[<>:"/\\|?*\u0000-\u001f]/g;

function isHighSurrogate(unit) {
  return unit >= 0xd800 && unit <= 0xdbff;
}

function isLowSurrogate(unit) {
  return unit >= 0xdc00 && unit <= 0xdfff;
}

// The first `limit` UTF-16 units, one fewer when the cut would split a surrogate pair,
// so that no lone half reaches the archive or the host.
function firstCodeUnits(text, limit) {
  if (text.length <= limit) return text;
  const splitsPair = isHighSurrogate(text.charCodeAt(limit - 1)) && isLowSurrogate(text.charCodeAt(limit));
  return text.slice(0, splitsPair ? limit - 1 : limit);
}

// The export file name: base name, key and tempo, e.g. My Song_Csharp-Minor_128BPM.wav.
export function exportName(name, key, bpm) {
  const safe = audioBasename(textOf(name)).replace(UNSAFE_NAME_CHARACTERS, '_').replace(/[. ]+$/, '');
  const base = firstCodeUnits(safe, NAME_UNITS) || DEFAULT_NAME;
  const keyPart = textOf(key).replace(/ /g, '-').replace(/#/g, 'sharp');
  return `${base}_${keyPart}_${tempoText(bpm)}BPM.wav`;
}
