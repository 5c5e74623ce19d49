// Export worker: one request in, the WAV of the first item or a stored ZIP of all items
// out, with a progress reply after each item. One worker serves one request.
import { encodeWav, wavExportMetadata } from './audio.js';
import { zipSync } from './vendor/fflate.js';

const HEADROOMS_DB = [-6, -8];

// A request cannot fail on its headroom: anything but −6 or −8 exports unchanged.
function headroomOf(request) {
  const decibels = Number(request.headroomDb);
  return HEADROOMS_DB.includes(decibels) ? decibels : 0;
}

// Two tracks may share an export name; later ones get _2, _3, … before ".wav".
function freeEntryName(entries, name) {
  if (!entries.has(name)) return name;
  const [, stem, extension] = /^(.*?)((?:\.wav)?)$/s.exec(name);
  for (let n = 2; ; n++) {
    const candidate = `${stem}_${n}${extension}`;
    if (!entries.has(candidate)) return candidate;
  }
}

function encodeItem(item, profile, headroomDb) {
  const metadata = wavExportMetadata(profile, {
    bpm: item.bpm,
    key: item.key,
    totalSamples: item.channels?.[0]?.length,
    start: item.start,
    rate: item.rate,
    name: item.sourceName || item.name,
  });
  return encodeWav(item.channels, item.rate, item.start, headroomDb, metadata);
}

// Entries are stored, not compressed: WAV data hardly shrinks and the archive stays one pass.
function archive(entries) {
  const files = Object.create(null);
  for (const [name, bytes] of entries) files[name] = bytes;
  return zipSync(files, { level: 0 });
}

function exportBytes(request) {
  const headroomDb = headroomOf(request);
  // wavExportMetadata turns the profile into text and defaults it to "universal".
  const { items, profile } = request;
  const entries = new Map();
  items.forEach((item, index) => {
    const wav = encodeItem(item, profile, headroomDb);
    entries.set(freeEntryName(entries, item.name), wav);
    self.postMessage({ type: 'progress', value: (index + 1) / items.length });
  });
  return request.zip ? archive(entries) : entries.values().next().value;
}

self.onmessage = (event) => {
  try {
    const bytes = exportBytes(event.data);
    self.postMessage({ type: 'result', bytes }, [bytes.buffer]);
  } catch (error) {
    self.postMessage({ type: 'error', message: error instanceof Error ? error.message : String(error) });
  }
};
