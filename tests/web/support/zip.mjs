// Reads a ZIP archive field by field: local headers with their data, the central
// directory and the end record, in the order they stand in the archive.
const decoder = new TextDecoder();

function localHeader(view, bytes, offset) {
  const nameLength = view.getUint16(offset + 26, true);
  const size = view.getUint32(offset + 18, true);
  const dataStart = offset + 30 + nameLength + view.getUint16(offset + 28, true);
  return {
    offset,
    signature: view.getUint32(offset, true),
    versionNeeded: view.getUint16(offset + 4, true),
    flags: view.getUint16(offset + 6, true),
    method: view.getUint16(offset + 8, true),
    time: view.getUint16(offset + 10, true),
    date: view.getUint16(offset + 12, true),
    crc: view.getUint32(offset + 14, true),
    compressedSize: size,
    size: view.getUint32(offset + 22, true),
    extraLength: view.getUint16(offset + 28, true),
    nameBytes: bytes.subarray(offset + 30, offset + 30 + nameLength),
    data: bytes.subarray(dataStart, dataStart + size),
    end: dataStart + size,
  };
}

function centralHeader(view, bytes, offset) {
  const nameLength = view.getUint16(offset + 28, true);
  return {
    offset,
    signature: view.getUint32(offset, true),
    versionMadeBy: view.getUint8(offset + 4),
    hostSystem: view.getUint8(offset + 5),
    versionNeeded: view.getUint16(offset + 6, true),
    flags: view.getUint16(offset + 8, true),
    method: view.getUint16(offset + 10, true),
    time: view.getUint16(offset + 12, true),
    date: view.getUint16(offset + 14, true),
    crc: view.getUint32(offset + 16, true),
    compressedSize: view.getUint32(offset + 20, true),
    size: view.getUint32(offset + 24, true),
    extraLength: view.getUint16(offset + 30, true),
    commentLength: view.getUint16(offset + 32, true),
    diskStart: view.getUint16(offset + 34, true),
    internalAttributes: view.getUint16(offset + 36, true),
    externalAttributes: view.getUint32(offset + 38, true),
    localOffset: view.getUint32(offset + 42, true),
    nameBytes: bytes.subarray(offset + 46, offset + 46 + nameLength),
    end: offset + 46 + nameLength,
  };
}

export function readZip(bytes) {
  const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
  const endOffset = bytes.length - 22;
  const end = {
    offset: endOffset,
    signature: view.getUint32(endOffset, true),
    disk: view.getUint16(endOffset + 4, true),
    directoryDisk: view.getUint16(endOffset + 6, true),
    entriesOnDisk: view.getUint16(endOffset + 8, true),
    entries: view.getUint16(endOffset + 10, true),
    directorySize: view.getUint32(endOffset + 12, true),
    directoryOffset: view.getUint32(endOffset + 16, true),
    commentLength: view.getUint16(endOffset + 20, true),
  };
  const locals = [];
  let offset = 0;
  for (let i = 0; i < end.entries; i++) {
    locals.push(localHeader(view, bytes, offset));
    offset = locals[i].end;
  }
  const centrals = [];
  let directoryOffset = end.directoryOffset;
  for (let i = 0; i < end.entries; i++) {
    centrals.push(centralHeader(view, bytes, directoryOffset));
    directoryOffset = centrals[i].end;
  }
  return {
    locals,
    centrals,
    end,
    localsEnd: offset,
    directoryEnd: directoryOffset,
    names: locals.map((local) => decoder.decode(local.nameBytes)),
  };
}
