// The samples of a PCM or floating-point WAV, read in the page. WAV PCM is a simple, fully
// specified layout; reading it here gives every engine the same frames where an engine's
// own decoder hands out none (WebKitGTK with 24-bit mono of an odd sample count).

const FORMAT_PCM = 1;
const FORMAT_FLOAT = 3;
const FORMAT_EXTENSIBLE = 0xfffe;
const FMT_MIN_SIZE = 16;
// An extensible fmt chunk names its true format in the first two bytes of its sub-format.
const SUB_FORMAT_OFFSET = 24;

function fourCC(bytes, p) {
  return String.fromCharCode(bytes[p], bytes[p + 1], bytes[p + 2], bytes[p + 3]);
}

// The chunks up to the data chunk: `fmt` as a view, `data` as its offset and the bytes the
// file holds of it, however large its declared size (a header never fixed after
// recording, or a stream's placeholder size).
function wavChunks(bytes) {
  if (bytes.length < 12 || fourCC(bytes, 0) !== 'RIFF' || fourCC(bytes, 8) !== 'WAVE') return null;
  const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
  let fmt = null;
  for (let p = 12; p + 8 <= bytes.length; ) {
    const id = fourCC(bytes, p);
    const size = view.getUint32(p + 4, true);
    const body = p + 8;
    if (id === 'data') return fmt && { fmt, data: body, dataBytes: Math.min(size, bytes.length - body) };
    if (id === 'fmt ' && size >= FMT_MIN_SIZE && body + size <= bytes.length) fmt = new DataView(bytes.buffer, bytes.byteOffset + body, size);
    // Chunks are padded to an even size.
    p = body + size + (size % 2);
  }
  return null;
}

// One sample value as the engines give it, in [-1, 1): integers scaled by 2^(bits - 1),
// 8-bit ones unsigned around 128.
function sampleReader(format, bytesPerSample) {
  if (format === FORMAT_FLOAT) {
    if (bytesPerSample === 4) return (view, p) => view.getFloat32(p, true);
    if (bytesPerSample === 8) return (view, p) => view.getFloat64(p, true);
    return null;
  }
  if (bytesPerSample === 1) return (view, p) => (view.getUint8(p) - 128) / 128;
  if (bytesPerSample === 2) return (view, p) => view.getInt16(p, true) / 32768;
  if (bytesPerSample === 3) return (view, p) => ((view.getInt8(p + 2) << 16) | view.getUint16(p, true)) / 8388608;
  if (bytesPerSample === 4) return (view, p) => view.getInt32(p, true) / 2147483648;
  return null;
}

function formatOf(fmt) {
  const tag = fmt.getUint16(0, true);
  if (tag !== FORMAT_EXTENSIBLE) return tag;
  return fmt.byteLength >= SUB_FORMAT_OFFSET + 2 ? fmt.getUint16(SUB_FORMAT_OFFSET, true) : null;
}

// {rate, channels: one Float32Array per channel} of every whole frame that the file holds,
// or null when the bytes are no PCM or float WAV that this reader knows.
export function readWavSamples(bytes) {
  const chunks = wavChunks(bytes);
  if (!chunks) return null;
  const { fmt, data, dataBytes } = chunks;
  const format = formatOf(fmt);
  const channelCount = fmt.getUint16(2, true);
  const rate = fmt.getUint32(4, true);
  const blockAlign = fmt.getUint16(12, true);
  if ((format !== FORMAT_PCM && format !== FORMAT_FLOAT) || channelCount === 0 || blockAlign % channelCount !== 0) return null;
  const bytesPerSample = blockAlign / channelCount;
  const read = sampleReader(format, bytesPerSample);
  if (!read) return null;
  const frames = Math.floor(dataBytes / blockAlign);
  const view = new DataView(bytes.buffer, bytes.byteOffset + data, frames * blockAlign);
  const channels = Array.from({ length: channelCount }, () => new Float32Array(frames));
  for (let frame = 0, p = 0; frame < frames; frame++) {
    for (const channel of channels) {
      channel[frame] = read(view, p);
      p += bytesPerSample;
    }
  }
  return { rate, channels };
}
