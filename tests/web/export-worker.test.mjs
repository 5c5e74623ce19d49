import assert from 'node:assert/strict';
import { test } from 'node:test';
import { gzipSync } from 'node:zlib';
import { exportItem } from './support/export-items.mjs';
import { exportResult, runExportWorker } from './support/export-worker-thread.mjs';
import { readInfo, readWav, samples24 } from './support/riff.mjs';
import { readZip } from './support/zip.mjs';

// 2024-05-06 07:08:09 on the local clock: MS-DOS time 7 × 2048 + 8 × 32 + 9 / 2, date 44 × 512 + 5 × 32 + 6.
const pinnedClock = { now: new Date(2024, 4, 6, 7, 8, 9).getTime() };
const dosTime = 14596;
const dosDate = 22694;

const pick = (object, keys) => Object.fromEntries(keys.map((key) => [key, object[key]]));

// The CRC-32 of the ZIP format is the one in a gzip trailer.
function crc32(bytes) {
  const gzip = gzipSync(bytes, { level: 0 });
  return gzip.readUInt32LE(gzip.length - 8);
}

test('entry names: equal export names get _2, _3 …, letter case counts', async () => {
  const cases = [
    { what: 'three tracks of one name', items: [exportItem('Song.mp3'), exportItem('Song.wav'), exportItem('Song.flac')], names: ['Song_A-Minor_120BPM.wav', 'Song_A-Minor_120BPM_2.wav', 'Song_A-Minor_120BPM_3.wav'] },
    { what: 'a taken _2 name', items: [exportItem('X.mp3', { name: 'X.wav' }), exportItem('X.flac', { name: 'X.wav' }), exportItem('X_2.wav', { name: 'X_2.wav' })], names: ['X.wav', 'X_2.wav', 'X_2_2.wav'] },
    { what: 'case differs', items: [exportItem('Song.mp3'), exportItem('song.mp3')], names: ['Song_A-Minor_120BPM.wav', 'song_A-Minor_120BPM.wav'] },
  ];
  for (const { what, items, names } of cases) {
    const zip = readZip(await exportResult({ zip: true, items, profile: 'universal', headroomDb: 0 }));
    assert.deepEqual(zip.names, names, what);
  }
});

test('a one-entry archive is the WAV framed by headers of the stored layout', async () => {
  const item = exportItem('A.mp3', { key: 'C Major' });
  const request = { items: [item], profile: 'universal', headroomDb: 0 };
  const wav = await exportResult({ ...request, zip: false });
  const bytes = await exportResult({ ...request, zip: true }, pinnedClock);
  const name = 'A_C-Major_120BPM.wav';
  const length = wav.length;
  assert.equal(bytes.length, length + 138);
  const zip = readZip(bytes);
  const shared = { versionNeeded: 20, flags: 0, method: 0, time: dosTime, date: dosDate, crc: crc32(wav), compressedSize: length, size: length, extraLength: 0 };
  const [local] = zip.locals;
  const [central] = zip.centrals;
  assert.deepEqual(pick(local, Object.keys(shared)), shared);
  assert.deepEqual(pick(central, Object.keys(shared)), shared);
  assert.equal(local.signature, 0x04034b50);
  assert.deepEqual(local.data, wav);
  assert.equal(central.offset, length + 50);
  assert.deepEqual(pick(central, ['signature', 'versionMadeBy', 'hostSystem', 'commentLength', 'diskStart', 'internalAttributes', 'externalAttributes', 'localOffset']), {
    signature: 0x02014b50,
    versionMadeBy: 20,
    hostSystem: 0,
    commentLength: 0,
    diskStart: 0,
    internalAttributes: 0,
    externalAttributes: 0,
    localOffset: 0,
  });
  assert.deepEqual([local.nameBytes, central.nameBytes].map((bytes) => Buffer.from(bytes).toString()), [name, name]);
  assert.deepEqual(zip.end, {
    offset: length + 116,
    signature: 0x06054b50,
    disk: 0,
    directoryDisk: 0,
    entriesOnDisk: 1,
    entries: 1,
    directorySize: 66,
    directoryOffset: length + 50,
    commentLength: 0,
  });
  assert.equal(zip.directoryEnd, zip.end.offset);
});

test('entries follow the items, each the single export of its track, with UTF-8 flags only where needed', async () => {
  const items = [exportItem('Käse.mp3', { stereo: false, frames: 301 }), exportItem('Plain.wav', { key: 'D# Minor', bpm: 127.5, start: 40 })];
  const request = { profile: 'cubase', headroomDb: -6 };
  const singles = [];
  for (const item of items) singles.push(await exportResult({ ...request, zip: false, items: [item] }));
  const zip = readZip(await exportResult({ ...request, zip: true, items }));
  assert.deepEqual(zip.names, ['Käse_A-Minor_120BPM.wav', 'Plain_Dsharp-Minor_127.5BPM.wav']);
  assert.deepEqual(zip.locals.map((local) => local.data), singles);
  assert.deepEqual(zip.locals.map((local) => local.flags), [0x0800, 0]);
  assert.deepEqual(zip.centrals.map((central) => central.flags), [0x0800, 0]);
  assert.deepEqual(zip.centrals.map((central) => central.localOffset), zip.locals.map((local) => local.offset));
  assert.equal(zip.end.directoryOffset, zip.localsEnd);
  assert.equal(zip.end.directorySize, zip.directoryEnd - zip.localsEnd);
  const sum = zip.locals.reduce((size, local) => size + 76 + 2 * local.nameBytes.length + local.data.length, 22);
  assert.equal(zip.end.offset + 22, sum);
});

test('progress after each item, then the result', async () => {
  const items = [exportItem('a.mp3'), exportItem('b.mp3'), exportItem('c.mp3')];
  const replies = await runExportWorker({ zip: true, items, profile: 'universal', headroomDb: 0 });
  assert.deepEqual(replies.map(({ type, value }) => [type, value]), [['progress', 1 / 3], ['progress', 2 / 3], ['progress', 1], ['result', undefined]]);
  assert.ok(replies[3].bytes instanceof Uint8Array);
});

test('request fields: headroom, profile and the name written into the file', async () => {
  const item = exportItem('Loud.wav', { stereo: false, frames: 200 });
  item.channels[0][100] = 1;
  const wavOf = (request) => exportResult({ zip: false, items: [item], profile: 'universal', headroomDb: 0, ...request });
  const plain = await wavOf({});
  const peakOf = async (request) => Math.max(...samples24(readWav(await wavOf(request)).chunk('data').body));
  assert.deepEqual(await wavOf({ headroomDb: -3 }), plain);
  assert.deepEqual(await wavOf({ headroomDb: 'abc' }), plain);
  assert.equal(await peakOf({ headroomDb: '-6' }), 4204263);
  assert.equal(await peakOf({ headroomDb: -8 }), 3339565);
  const chunkIds = async (request) => readWav(await wavOf(request)).chunks.map((found) => found.id);
  assert.deepEqual(await chunkIds({ profile: '' }), ['fmt ', 'acid', 'LIST', 'data']);
  assert.deepEqual(await chunkIds({ profile: undefined }), ['fmt ', 'acid', 'LIST', 'data']);
  assert.deepEqual(await chunkIds({ profile: 'ableton' }), ['fmt ', 'LIST', 'data']);
  const titleOf = async (changes) => readInfo(readWav(await wavOf({ items: [{ ...item, ...changes }] })).chunk('LIST').body).entries.INAM.text;
  assert.equal(await titleOf({}), 'Loud');
  assert.equal(await titleOf({ sourceName: '' }), 'Loud_A-Minor_120BPM');
});

test('a failure ends the export with its message and no result', async () => {
  const good = exportItem('good.mp3');
  const cases = [
    { what: 'second item cut beyond its end', request: { zip: true, items: [good, exportItem('bad.mp3', { start: 600 })] }, replies: [['progress', 0.5], ['error', 'Ungültiger Schnittpunkt.']] },
    { what: 'three channels', request: { zip: false, items: [{ ...good, channels: [...good.channels, good.channels[0]] }] }, replies: [['error', 'Nur Mono oder Stereo wird unterstützt.']] },
    { what: 'clock after 2099', request: { zip: true, items: [good] }, clock: { now: Date.UTC(2100, 6, 1) }, replies: [['progress', 1], ['error', 'date not in range 1980-2099']] },
    { what: 'clock before 1980', request: { zip: true, items: [good] }, clock: { now: Date.UTC(1979, 6, 1) }, replies: [['progress', 1], ['error', 'date not in range 1980-2099']] },
    { what: 'a single WAV reads no clock', request: { zip: false, items: [good] }, clock: { now: Date.UTC(2100, 6, 1) }, replies: [['progress', 1], ['result', undefined]] },
  ];
  for (const { what, request, clock, replies } of cases) {
    const got = await runExportWorker({ profile: 'universal', headroomDb: 0, ...request }, clock);
    assert.deepEqual(got.map(({ type, value, message }) => [type, value ?? message]), replies, what);
  }
});
