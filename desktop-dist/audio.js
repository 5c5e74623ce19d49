// The shared audio module: pure functions without DOM, clock or I/O, imported by the page,
// by its workers and by the logic tests. Sections: file names, MP3 frames, Sample 0, tempo
// text, musical length, loop segments and export metadata, WAV encoding, export file name.

// ---------------------------------------------------------------------------------------
// File names

// An accepted audio file name; the capture is the ending without its full stop.
export const AUDIO_EXTENSION = /\.(mp3|wav|wave|flac|ogg|oga|opus|m4a|aac)$/i;

// The name without its final accepted ending; any other name comes back unchanged.
export function audioBasename(name) {
  return String(name).replace(AUDIO_EXTENSION, '');
}

// ---------------------------------------------------------------------------------------
// MP3 frames: the sample rate from the MPEG audio frame headers, whether the file was cut
// off inside a frame (also for raw AAC), and the gapless extent that the encoder's Info tag
// declares

export const MP3_MESSAGE = 'Keine gültige MP3 erkannt. Bitte eine unbeschädigte MP3 auswählen.';

// Start positions tried after the leading tag.
const MP3_SCAN_POSITIONS = 1048576;
const ID3_HEADER_SIZE = 10;
const ID3_FOOTER_FLAG = 0x10;
const MPEG_1 = 3;
const MPEG_RESERVED = 1;
const LAYER_3 = 1;
const BASE_RATES = [44100, 48000, 32000];
// Layer III bit rates in kbit/s by index 1–14: ISO/IEC 11172-3, and 13818-3 for the
// lower sampling frequencies of MPEG-2 and MPEG-2.5.
const MPEG_1_KBITS = [0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320];
const MPEG_2_KBITS = [0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160];

// Where the frames begin: after one leading ID3v2 tag (with its footer), otherwise at 0.
function id3v2End(bytes) {
  if (bytes.length < ID3_HEADER_SIZE || bytes[0] !== 0x49 || bytes[1] !== 0x44 || bytes[2] !== 0x33) return 0;
  const size = ((bytes[6] & 0x7f) << 21) | ((bytes[7] & 0x7f) << 14) | ((bytes[8] & 0x7f) << 7) | (bytes[9] & 0x7f);
  return ID3_HEADER_SIZE + size + (bytes[5] & ID3_FOOTER_FLAG ? ID3_HEADER_SIZE : 0);
}

// The Layer III frame header at p, or null: whether it is MPEG-1, its sample rate and its
// frame length in bytes.
function frameHeader(bytes, p) {
  if (p < 0 || p + 2 >= bytes.length) return null;
  const b1 = bytes[p + 1];
  const b2 = bytes[p + 2];
  if (bytes[p] !== 0xff || (b1 & 0xe0) !== 0xe0) return null;
  const version = (b1 >> 3) & 3;
  const layer = (b1 >> 1) & 3;
  const bitrateIndex = b2 >> 4;
  const rateIndex = (b2 >> 2) & 3;
  if (version === MPEG_RESERVED || layer !== LAYER_3 || bitrateIndex === 0 || bitrateIndex === 15 || rateIndex === 3) return null;
  const mpeg1 = version === MPEG_1;
  const rate = BASE_RATES[rateIndex] / (mpeg1 ? 1 : version === 2 ? 2 : 4);
  const kbits = (mpeg1 ? MPEG_1_KBITS : MPEG_2_KBITS)[bitrateIndex];
  const length = Math.floor(((mpeg1 ? 144 : 72) * kbits * 1000) / rate) + ((b2 >> 1) & 1);
  return { mpeg1, rate, length };
}

// The first frame header that the next frame confirms with the same sample rate; a lone
// header among other bytes is not enough.
function firstFramePair(bytes) {
  const start = id3v2End(bytes);
  const end = Math.min(bytes.length - 4, start + MP3_SCAN_POSITIONS);
  for (let p = start; p < end; p++) {
    const header = frameHeader(bytes, p);
    if (header && frameHeader(bytes, p + header.length)?.rate === header.rate) return { position: p, header };
  }
  throw new Error(MP3_MESSAGE);
}

// The sample rate of an MP3 file given as unsigned bytes.
export function mp3Rate(bytes) {
  return firstFramePair(bytes).header.rate;
}

// The whole frames from the first confirmed pair on: the walk goes from header to header and
// ends at a frame that runs past the end of the file, or at other bytes (a trailing tag).
function wholeFrames(bytes, { position, header }) {
  let count = 0;
  while (header && position + header.length <= bytes.length) {
    count += 1;
    position += header.length;
    header = frameHeader(bytes, position);
  }
  return count;
}

const XING_FRAMES_FLAG = 1;
const XING_FIELD_SIZES = [4, 4, 100, 4]; // frames, bytes, table of contents, quality
const GAPLESS_ENCODERS = ['LAME', 'Lavf', 'Lavc'];
// Samples by which the Layer III decoder itself lags behind the encoder's output.
const DECODER_DELAY = 529;

function ascii4(bytes, p) {
  return String.fromCharCode(bytes[p], bytes[p + 1], bytes[p + 2], bytes[p + 3]);
}

// The gapless extent that the encoder wrote into the Info (or Xing) tag of the first frame:
// `total`, the samples that all frames decode to; `skip`, the leading ones before the first
// sample of the source (encoder delay plus the decoder's own delay); `length`, the source's
// length in samples. Null when the file has no such tag. Decoders differ: some trim to this
// extent, some hand out every frame. A file cut short (an interrupted download) keeps its
// skip; its total and length shrink to the whole frames it holds after the tag's own frame.
export function mp3Gapless(bytes) {
  const pair = firstFramePair(bytes);
  const { position, header } = pair;
  const mono = bytes[position + 3] >> 6 === 3;
  const sideInfo = header.mpeg1 ? (mono ? 17 : 32) : mono ? 9 : 17;
  const tag = position + 4 + sideInfo;
  if (tag + 12 > bytes.length || !['Xing', 'Info'].includes(ascii4(bytes, tag))) return null;
  const view = new DataView(bytes.buffer, bytes.byteOffset + tag, 12);
  const flags = view.getUint32(4);
  if (!(flags & XING_FRAMES_FLAG)) return null;
  const frames = view.getUint32(8);
  const extension = XING_FIELD_SIZES.reduce((p, size, bit) => (flags & (1 << bit) ? p + size : p), tag + 8);
  if (extension + 24 > bytes.length || !GAPLESS_ENCODERS.includes(ascii4(bytes, extension))) return null;
  const delay = (bytes[extension + 21] << 4) | (bytes[extension + 22] >> 4);
  const padding = ((bytes[extension + 22] & 0x0f) << 8) | bytes[extension + 23];
  const samplesPerFrame = header.mpeg1 ? 1152 : 576;
  const declaredTotal = frames * samplesPerFrame;
  const declaredLength = declaredTotal - delay - padding;
  const skip = delay + DECODER_DELAY;
  // The padding covers the decoder's delay at the end; an extent that leaves its frames is none.
  if (declaredLength <= 0 || skip + declaredLength > declaredTotal) return null;
  const total = Math.min(declaredTotal, (wholeFrames(bytes, pair) - 1) * samplesPerFrame);
  const length = Math.min(declaredLength, total - skip);
  return length > 0 ? { total, skip, length } : null;
}

// ---------------------------------------------------------------------------------------
// Sample 0: the first sample of sustained signal above the silence threshold

// A sample's level is its largest absolute value among the channels, so it reaches a limit
// when one channel does. Mono reads its one channel as both.
function reaches(left, right, i, limit) {
  return Math.abs(left[i]) >= limit || Math.abs(right[i]) >= limit;
}

// More than two channels are first folded into one list of levels.
function levels(channels) {
  const folded = new Float32Array(channels[0].length);
  for (const channel of channels) {
    for (let i = 0; i < folded.length; i++) folded[i] = Math.max(folded[i], Math.abs(channel[i]));
  }
  return folded;
}

// Sustained means at least a fifth of a 2 ms window loud, counted from the run's first
// loud sample; the onset then walks back over the lead-in that lies less than 20 dB below
// the threshold. Stops at the onset, so silence is the only case read to the end.
export function detectStart(channels, rate, db = -60) {
  if (channels.length > 2) return detectStart([levels(channels)], rate, db);
  const threshold = 10 ** (db / 20);
  const leadIn = threshold / 10;
  const window = Math.max(8, Math.round(rate * 0.002));
  const left = channels[0];
  const right = channels[channels.length - 1];
  const length = left.length;
  let first = -1;
  let run = 0;
  for (let i = 0; i < length; i++) {
    if (reaches(left, right, i, threshold)) {
      if (first < 0) first = i;
      run++;
      if (5 * run >= window) {
        let onset = first;
        while (onset > 0 && reaches(left, right, onset - 1, leadIn)) onset--;
        return { sample: onset, silent: false };
      }
    } else if (first >= 0 && i - first > window) {
      first = -1;
      run = 0;
    }
  }
  return { sample: 0, silent: true };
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
// Musical length, loop segments and export metadata

const STANDARD_BARS = [1, 2, 4, 8, 16, 32];
const STANDARD_BARS_REACH = 0.25;
export const BEATS_PER_BAR = 4;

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

// At most this many clickable segments; bars beyond them get none.
const MAX_SEGMENTS = 64;

function segmentBars(completeBars) {
  if (completeBars >= 4) return 4;
  return completeBars >= 2 ? 2 : 1;
}

// Back-to-back segments of whole bars from Sample 0 (4 bars each, or 2 or 1 for a short
// track); a last bar short of its line by no more than the loop tolerance counts as whole.
export function loopPreviewSegments(totalSamples, start, rate, bpm, beatsPerBar = BEATS_PER_BAR) {
  if (!musicalLength(totalSamples, start, rate, bpm, beatsPerBar)) return [];
  const samplesPerBar = (beatsPerBar * rate * 60) / bpm;
  const completeBars = Math.floor((totalSamples - start + loopTolerance(rate)) / samplesPerBar);
  if (completeBars < 1) return [];
  const size = segmentBars(completeBars);
  const count = Math.min(MAX_SEGMENTS, Math.floor(completeBars / size));
  const segments = [];
  for (let index = 0; index < count; index += 1) {
    const startSample = Math.round(start + index * size * samplesPerBar);
    const endSample = Math.min(totalSamples, Math.round(start + (index + 1) * size * samplesPerBar));
    if (endSample > startSample) {
      segments.push({ index, firstBar: index * size + 1, lastBar: (index + 1) * size, bars: size, startSample, endSample });
    }
  }
  return segments;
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

// The largest finite magnitude: one infinite sample in a float file would otherwise make
// the gain 0 and the whole export silent.
function peakFrom(channels, start) {
  let peak = 0;
  for (const channel of channels) {
    for (let i = start; i < channel.length; i++) {
      const magnitude = Math.abs(channel[i]);
      if (magnitude > peak && magnitude !== Infinity) peak = magnitude;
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
