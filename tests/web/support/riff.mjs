// Reads a RIFF/WAVE file back into its parts, so that tests compare fields rather than
// offsets. Only what the tests look at: the header, the chunk list, fmt, acid and INFO.
const text = (bytes) => String.fromCharCode(...bytes);

export function readWav(bytes) {
  const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
  const chunks = [];
  for (let offset = 12; offset < bytes.length; ) {
    const size = view.getUint32(offset + 4, true);
    chunks.push({ id: text(bytes.subarray(offset, offset + 4)), offset, size, body: bytes.subarray(offset + 8, offset + 8 + size) });
    offset += 8 + size + (size % 2);
  }
  return {
    riff: text(bytes.subarray(0, 4)),
    riffSize: view.getUint32(4, true),
    wave: text(bytes.subarray(8, 12)),
    chunks,
    chunk: (id) => chunks.find((found) => found.id === id),
  };
}

export function readFmt(body) {
  const view = new DataView(body.buffer, body.byteOffset, body.byteLength);
  return {
    formatTag: view.getUint16(0, true),
    channels: view.getUint16(2, true),
    rate: view.getUint32(4, true),
    byteRate: view.getUint32(8, true),
    blockAlign: view.getUint16(12, true),
    bits: view.getUint16(14, true),
  };
}

export function readAcid(body) {
  const view = new DataView(body.buffer, body.byteOffset, body.byteLength);
  return {
    flags: view.getUint32(0, true),
    rootNote: view.getUint16(4, true),
    unknown: view.getUint16(6, true),
    reserved: view.getFloat32(8, true),
    beats: view.getUint32(12, true),
    meterDenominator: view.getUint16(16, true),
    meterNumerator: view.getUint16(18, true),
    tempo: view.getFloat32(20, true),
  };
}

// The INFO entries of a LIST body: id → { size, text, bytes taken in the file }.
export function readInfo(body) {
  const view = new DataView(body.buffer, body.byteOffset, body.byteLength);
  const entries = {};
  for (let offset = 4; offset < body.length; ) {
    const size = view.getUint32(offset + 4, true);
    const textBytes = body.subarray(offset + 8, offset + 8 + size);
    entries[text(body.subarray(offset, offset + 4))] = {
      size,
      terminated: textBytes[size - 1] === 0,
      text: text(textBytes.subarray(0, size - 1)),
      taken: 8 + size + (size % 2),
    };
    offset += 8 + size + (size % 2);
  }
  return { form: text(body.subarray(0, 4)), entries };
}

// The signed 24-bit samples of a data chunk body.
export function samples24(body) {
  const values = [];
  for (let i = 0; i + 3 <= body.length; i += 3) values.push(((body[i] << 8) | (body[i + 1] << 16) | (body[i + 2] << 24)) >> 8);
  return values;
}
