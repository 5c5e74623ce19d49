// The export action in each engine, through the page's own buttons: a ready track's WAV equals
// encodeWav of that track and carries its key and tempo; headroom −6 lowers the peak to
// −6 dBFS; the session ZIP holds one WAV per ready track; a float file with one infinite
// sample still exports its sound. The analysis workers are stand-ins with a fixed answer, so
// that tempo and key are known; decoding, the export worker and the headroom are the page's.
// The download is observed, not made: the test keeps each object URL's blob and takes the
// anchor's click over, as the desktop's save bridge does.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { writeFileSync } from 'node:fs';
import { after, before } from 'node:test';
import { exportName, tempoText } from '../../desktop-dist/audio.js';
import { PREPARING_MESSAGE, SESSION_ARCHIVE_NAME, WAV_DONE_MESSAGE, sessionDoneMessage } from '../../desktop-dist/export-action.js';
import { fixtureFolder } from '../web/support/audio-files.mjs';
import { readAcid, readInfo, readWav, samples24 } from '../web/support/riff.mjs';
import { readZip } from '../web/support/zip.mjs';
import { allReady, answerAnalyses } from './analysis-stand-ins.mjs';
import { pollUntil } from './harness/bounded.mjs';
import { forEachEngine } from './harness/engines.mjs';

const fixtures = fixtureFolder('export-action');
const READY_MS = 60_000;
const EXPORTED_MS = 60_000;

const analysed = { bpm: 123.5, key: 'D# Minor' };
const FULL_SCALE = 8388607;
const MINUS_6_DB = 10 ** (-6 / 20);

const sox = (...args) => execFileSync('sox', ['-R', '-D', ...args], { stdio: ['ignore', 'ignore', 'pipe'] });

// 32-bit float mono WAV of a 440 Hz sine at 0.9 after a quarter second of silence, with one
// sample set to +Infinity.
function floatWavWithInfinity(file, rate, infiniteAt) {
  const frames = rate;
  const data = new Float32Array(frames);
  for (let i = rate / 4; i < frames; i++) data[i] = 0.9 * Math.sin((2 * Math.PI * 440 * i) / rate);
  data[infiniteAt] = Infinity;
  const header = Buffer.alloc(44);
  header.write('RIFF', 0, 'ascii');
  header.writeUInt32LE(36 + data.byteLength, 4);
  header.write('WAVEfmt ', 8, 'ascii');
  header.writeUInt32LE(16, 16);
  header.writeUInt16LE(3, 20);
  header.writeUInt16LE(1, 22);
  header.writeUInt32LE(rate, 24);
  header.writeUInt32LE(rate * 4, 28);
  header.writeUInt16LE(4, 32);
  header.writeUInt16LE(32, 34);
  header.write('data', 36, 'ascii');
  header.writeUInt32LE(data.byteLength, 40);
  writeFileSync(file, Buffer.concat([header, Buffer.from(data.buffer)]));
}

const tones = [
  { name: 'Kaese Tone.wav', make: (file) => sox('-n', '-r', '44100', '-c', '2', '-b', '24', file, 'synth', '1.5', 'sine', '440', 'sine', '660', 'vol', '0.9', 'pad', '0.2') },
  { name: 'mono.flac', make: (file) => sox('-n', '-r', '48000', '-c', '1', '-b', '16', file, 'synth', '1', 'sine', '330', 'vol', '0.5') },
];
const infinity = { name: 'infinite.wav', rate: 44100, at: 30000 };

before(() => {
  for (const tone of tones) {
    tone.file = fixtures.file(tone.name);
    tone.make(tone.file);
  }
  infinity.file = fixtures.file(infinity.name);
  floatWavWithInfinity(infinity.file, infinity.rate, infinity.at);
});
after(() => fixtures.remove());

// Page function: every object URL's blob is kept and each download anchor's click is
// recorded instead of downloading.
function captureDownloads() {
  const blobs = new Map();
  const createObjectURL = URL.createObjectURL;
  URL.createObjectURL = (blob) => {
    const url = createObjectURL.call(URL, blob);
    blobs.set(url, blob);
    return url;
  };
  window.__brvDownloads = [];
  HTMLAnchorElement.prototype.click = function recordDownload() {
    window.__brvDownloads.push({ name: this.download, blob: blobs.get(this.href), attached: this.isConnected });
  };
}

// Page function: clicks a button (a headroom choice first, when given) and reports what the
// export buttons look like right after the click.
function clickExport(buttonId, headroomDb) {
  const $ = (id) => document.getElementById(id);
  if (headroomDb !== null) document.querySelector(`[data-headroom-db="${headroomDb}"]`).click();
  $(buttonId).click();
  return { exportDisabled: $('export').disabled, exportAllDisabled: $('export-all').disabled, toast: $('toast').textContent };
}

function downloadCount() {
  return window.__brvDownloads.length;
}

// Page function: download `index` as base64, with the page's state once the export is over.
async function download(index) {
  const $ = (id) => document.getElementById(id);
  const { name, blob, attached } = window.__brvDownloads[index];
  const bytes = new Uint8Array(await blob.arrayBuffer());
  let binary = '';
  for (let i = 0; i < bytes.length; i += 0x8000) binary += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
  return {
    name,
    type: blob.type,
    attached,
    bytes: btoa(binary),
    filename: $('filename').textContent,
    headroomStatus: $('headroom-status').textContent,
    toast: $('toast').textContent,
    exportDisabled: $('export').disabled,
    exportAllDisabled: $('export-all').disabled,
  };
}

// Page function: encodeWav of track `index` as the export worker builds it, as base64, with
// what the track holds.
function expectedWav(index, headroomDb) {
  return Promise.all([import('./app.js'), import('./audio.js'), import('./track-decoding.js')]).then(([app, audio, { channelsOf }]) => {
    const track = app.tracks[index];
    const channels = channelsOf(track.buffer);
    const rate = track.buffer.sampleRate;
    const metadata = audio.wavExportMetadata('universal', { bpm: track.bpm, key: track.key, totalSamples: channels[0].length, start: track.start, rate, name: track.file.name });
    const bytes = audio.encodeWav(channels, rate, track.start, headroomDb, metadata);
    let binary = '';
    for (let i = 0; i < bytes.length; i += 0x8000) binary += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
    return { bytes: btoa(binary), start: track.start, name: track.file.name };
  });
}

const decode = (text) => new Uint8Array(Buffer.from(text, 'base64'));

async function exportThrough(page, buttonId, headroomDb = null) {
  const before = await page.evaluate(downloadCount);
  const during = await page.evaluate(clickExport, buttonId, headroomDb);
  await pollUntil(async () => (await page.evaluate(downloadCount)) > before, { timeoutMs: EXPORTED_MS, what: `the download of ${buttonId}` });
  // The toast and the buttons follow the download within the same task.
  return { during, ...(await page.evaluate(download, before)) };
}

function peakOf(wav) {
  return samples24(readWav(wav).chunk('data').body).reduce((peak, value) => Math.max(peak, Math.abs(value)), 0);
}

forEachEngine('the export buttons give encodeWav of each ready track, with headroom, and the session ZIP', async (page) => {
  await page.goto('index.html');
  await page.evaluate(answerAnalyses, [analysed]);
  await page.evaluate(captureDownloads);
  await page.setInputFiles('#files', tones.map((tone) => tone.file));
  await pollUntil(() => page.evaluate(allReady, tones.length), { timeoutMs: READY_MS, what: 'both tracks ready' });

  const single = await exportThrough(page, 'export');
  const expected = await page.evaluate(expectedWav, 0, 0);
  const name = exportName(tones[0].name, analysed.key, analysed.bpm);
  assert.equal(name, 'Kaese Tone_Dsharp-Minor_123.5BPM.wav');
  assert.deepEqual(single.during, { exportDisabled: true, exportAllDisabled: true, toast: PREPARING_MESSAGE });
  assert.deepEqual(
    { name: single.name, type: single.type, attached: single.attached, filename: single.filename, toast: single.toast },
    { name, type: 'audio/wav', attached: false, filename: name, toast: WAV_DONE_MESSAGE },
  );
  assert.deepEqual([single.exportDisabled, single.exportAllDisabled], [false, false], 'the buttons are usable again');
  const wav = decode(single.bytes);
  assert.ok(expected.start > 0, 'the tone starts after its silence');
  assert.ok(Buffer.from(wav).equals(Buffer.from(decode(expected.bytes))), 'the download is encodeWav of the track');
  const chunks = readWav(wav);
  assert.deepEqual(chunks.chunks.map((chunk) => chunk.id), ['fmt ', 'acid', 'LIST', 'data']);
  assert.equal(readAcid(chunks.chunk('acid').body).tempo, analysed.bpm);
  assert.equal(readInfo(chunks.chunk('LIST').body).entries.IKEY.text, `${analysed.key} - ${tempoText(analysed.bpm)} BPM`);
  assert.equal(peakOf(wav) > 0.85 * FULL_SCALE, true, 'unchanged level without headroom');

  const lowered = await exportThrough(page, 'export', -6);
  assert.equal(lowered.headroomStatus, 'Peak max. \u22126 dBFS · nur Absenkung');
  const loweredWav = decode(lowered.bytes);
  assert.ok(Buffer.from(loweredWav).equals(Buffer.from(decode((await page.evaluate(expectedWav, 0, -6)).bytes))));
  assert.ok(Math.abs(peakOf(loweredWav) - MINUS_6_DB * FULL_SCALE) <= 1, `peak ${peakOf(loweredWav)} at −6 dBFS`);

  const session = await exportThrough(page, 'export-all');
  assert.deepEqual([session.name, session.type, session.toast], [SESSION_ARCHIVE_NAME, 'application/zip', sessionDoneMessage(tones.length)]);
  const zip = readZip(decode(session.bytes));
  assert.deepEqual(zip.names, tones.map((tone) => exportName(tone.name, analysed.key, analysed.bpm)));
  for (const [index, local] of zip.locals.entries()) {
    const entry = await page.evaluate(expectedWav, index, -6);
    assert.ok(Buffer.from(local.data).equals(Buffer.from(decode(entry.bytes))), `${entry.name} in the archive`);
  }
  assert.deepEqual(await page.consoleErrors(), []);
});

// The target DAW stored by the profile menu reaches the file: Logic Pro reads no acid
// chunk, so a session for it has none; REAPER's files carry the chunk and its name.
forEachEngine('the stored export profile reaches the file: a logic session without acid, a reaper WAV named in ICMT', async (page) => {
  const cases = [
    { profile: 'logic', button: 'export-all', wavs: (download) => readZip(decode(download.bytes)).locals.map((local) => local.data), ids: ['fmt ', 'LIST', 'data'] },
    { profile: 'reaper', button: 'export', wavs: (download) => [decode(download.bytes)], ids: ['fmt ', 'acid', 'LIST', 'data'] },
  ];
  for (const { profile, button, wavs, ids } of cases) {
    await page.goto('index.html');
    await page.evaluate((value) => localStorage.setItem('brv-export-profile', value), profile);
    await page.goto('index.html');
    assert.equal(await page.evaluate(() => window.__brvExportProfile.get()), profile);
    await page.evaluate(answerAnalyses, [analysed]);
    await page.evaluate(captureDownloads);
    await page.setInputFiles('#files', [tones[0].file]);
    await pollUntil(() => page.evaluate(allReady, 1), { timeoutMs: READY_MS, what: `the track ready for ${profile}` });
    const [wav] = wavs(await exportThrough(page, button));
    const chunks = readWav(wav);
    assert.deepEqual(chunks.chunks.map((chunk) => chunk.id), ids, profile);
    assert.match(readInfo(chunks.chunk('LIST').body).entries.ICMT.text, new RegExp(`^DAW=${profile}; BPM=${tempoText(analysed.bpm)}; `), profile);
  }
  assert.deepEqual(await page.consoleErrors(), []);
});

forEachEngine('a float file with one infinite sample decodes intact and exports its sound at −6 dBFS', async (page) => {
  await page.goto('index.html');
  await page.evaluate(answerAnalyses, [analysed]);
  await page.evaluate(captureDownloads);
  await page.setInputFiles('#files', [infinity.file]);
  await pollUntil(() => page.evaluate(allReady, 1), { timeoutMs: READY_MS, what: 'the track ready' });
  const decoded = await page.evaluate(
    (at) => import('./app.js').then(({ tracks: [track] }) => ({ value: String(track.buffer.getChannelData(0)[at]), start: track.start })),
    infinity.at,
  );
  assert.equal(decoded.value, 'Infinity', 'the engine keeps the infinite sample');

  const exported = await exportThrough(page, 'export', -6);
  assert.equal(exported.toast, WAV_DONE_MESSAGE);
  const samples = samples24(readWav(decode(exported.bytes)).chunk('data').body);
  assert.equal(samples[infinity.at - decoded.start], FULL_SCALE, 'the infinite sample is written at full scale, as before');
  const finite = samples.filter((_, index) => index !== infinity.at - decoded.start);
  const peak = finite.reduce((max, value) => Math.max(max, Math.abs(value)), 0);
  assert.ok(Math.abs(peak - MINUS_6_DB * FULL_SCALE) <= 1, `peak of the sound ${peak} at −6 dBFS`);
  assert.deepEqual(await page.consoleErrors(), []);
});

forEachEngine('the headroom buttons show one choice and its status', async (page) => {
  await page.goto('index.html');
  const states = await page.evaluate(() => {
    const state = () => ({
      pressed: [...document.querySelectorAll('[data-headroom-db]')].map((button) => `${button.dataset.headroomDb}:${button.getAttribute('aria-pressed')}:${button.classList.contains('active')}`),
      status: document.getElementById('headroom-status').textContent,
    });
    const click = (value) => document.querySelector(`[data-headroom-db="${value}"]`).click();
    const seen = [state()];
    for (const value of ['-8', '-6', '0']) {
      click(value);
      seen.push(state());
    }
    return seen;
  });
  assert.deepEqual(states, [
    { pressed: ['0:true:true', '-6:false:false', '-8:false:false'], status: 'Unverändert' },
    { pressed: ['0:false:false', '-6:false:false', '-8:true:true'], status: 'Peak max. \u22128 dBFS · nur Absenkung' },
    { pressed: ['0:false:false', '-6:true:true', '-8:false:false'], status: 'Peak max. \u22126 dBFS · nur Absenkung' },
    { pressed: ['0:true:true', '-6:false:false', '-8:false:false'], status: 'Unverändert' },
  ]);
});
