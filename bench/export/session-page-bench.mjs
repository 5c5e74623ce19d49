// The largest session that the memory budget admits, exported as a ZIP through the page's own
// "Session als ZIP" button, in headless Chromium and in the real host; as the baseline in the
// same run, the sum of encodeWav of each track on the page; between them the export worker
// alone, without and with the archive, to show where the time goes. Not a test (one run, not in CI):
//
//   BRV_HOST_BINARY=build/test/brelvane xvfb-run -a -s "-screen 0 1920x1080x24" \
//     node bench/export/session-page-bench.mjs          (BRV_ENGINES=chromium or host for one)
//
// Twelve stereo 48 kHz tracks share the 400 MiB budget of decoded samples. The analyses are
// stand-ins with a fixed answer (their time is not the subject); decoding, the export worker,
// the archive and the download's blob are the page's. The export's time runs from the click to
// the download anchor's click, which the bench records instead of downloading.
import { execFileSync } from 'node:child_process';
import { mkdir, writeFile } from 'node:fs/promises';
import path from 'node:path';
import { MEMORY_BUDGET_BYTES } from '../../desktop-dist/session.js';
import { allReady, answerAnalyses } from '../../tests/e2e/analysis-stand-ins.mjs';
import { pollUntil } from '../../tests/e2e/harness/bounded.mjs';
import { startChromiumEngine } from '../../tests/e2e/harness/chromium.mjs';
import { startHostEngine } from '../../tests/e2e/harness/host.mjs';
import { repoRoot } from '../../tests/e2e/harness/locations.mjs';
import { fixtureFolder } from '../../tests/web/support/audio-files.mjs';

const starters = { chromium: startChromiumEngine, host: startHostEngine };
const TRACKS = 12;
const RATE = 48000;
const CHANNELS = 2;
const FRAMES = Math.floor(MEMORY_BUDGET_BYTES / (TRACKS * CHANNELS * 4));
const WAIT_MS = 600_000;
const MB = 1e6;

function makeTracks(fixtures) {
  return Array.from({ length: TRACKS }, (_, index) => {
    const file = fixtures.file(`track-${String(index + 1).padStart(2, '0')}.wav`);
    execFileSync('sox', ['-R', '-D', '-n', '-r', String(RATE), '-c', String(CHANNELS), '-b', '16', file, 'synth', `${FRAMES}s`, 'sine', String(200 + 20 * index), 'sine', String(300 + 20 * index), 'vol', '0.7']);
    return file;
  });
}

// Page function: downloads are recorded with their time and size instead of being made.
function recordDownloads() {
  window.__brvDownloads = [];
  const sizes = new Map();
  const createObjectURL = URL.createObjectURL;
  URL.createObjectURL = (blob) => {
    const url = createObjectURL.call(URL, blob);
    sizes.set(url, blob.size);
    return url;
  };
  HTMLAnchorElement.prototype.click = function recordDownload() {
    window.__brvDownloads.push({ at: performance.now(), name: this.download, bytes: sizes.get(this.href) });
  };
}

// Page function: encodeWav of every track as the export worker builds it, one after the other
// on the page; the sum of their times and of their sizes.
async function singleEncodes() {
  const [app, audio, { channelsOf }] = await Promise.all([import('./app.js'), import('./audio.js'), import('./track-decoding.js')]);
  let ms = 0;
  let bytes = 0;
  for (const track of app.tracks) {
    const channels = channelsOf(track.buffer);
    const rate = track.buffer.sampleRate;
    const started = performance.now();
    const metadata = audio.wavExportMetadata('universal', { bpm: track.bpm, key: track.key, totalSamples: channels[0].length, start: track.start, rate, name: track.file.name });
    bytes += audio.encodeWav(channels, rate, track.start, 0, metadata).length;
    ms += performance.now() - started;
  }
  return { ms, bytes };
}

// Page function: the export worker alone on the session's items (request copied to it, no
// blob, no download): with `zip` false it encodes every item but answers the first WAV only,
// which leaves the archive out.
async function workerOnly(zip) {
  const [app, { exportItem, runExportWorker }] = await Promise.all([import('./app.js'), import('./export-action.js')]);
  const started = performance.now();
  const bytes = await runExportWorker({ zip, items: app.tracks.map(exportItem), profile: 'universal' });
  return { ms: performance.now() - started, bytes: bytes.length };
}

function startSessionExport() {
  window.__brvExportStarted = performance.now();
  document.getElementById('export-all').click();
}

function exportResult() {
  const download = window.__brvDownloads.at(-1);
  return download && { ms: download.at - window.__brvExportStarted, name: download.name, bytes: download.bytes };
}

async function measure(engineName, files) {
  const engine = await starters[engineName]();
  try {
    const { page, close } = await engine.open();
    try {
      await page.goto('index.html');
      await page.evaluate(answerAnalyses, [{ bpm: 120, key: 'A Minor' }]);
      await page.evaluate(recordDownloads);
      await page.setInputFiles('#files', files);
      await pollUntil(() => page.evaluate(allReady, TRACKS), { timeoutMs: WAIT_MS, intervalMs: 500, what: 'all tracks ready' });
      const baseline = await page.evaluate(singleEncodes);
      const encodesInWorker = await page.evaluate(workerOnly, false);
      const archiveInWorker = await page.evaluate(workerOnly, true);
      await page.evaluate(startSessionExport);
      await pollUntil(() => page.evaluate(exportResult), { timeoutMs: WAIT_MS, intervalMs: 100, what: 'the session download' });
      const archive = await page.evaluate(exportResult);
      const errors = await page.consoleErrors();
      if (errors.length) throw new Error(`console errors in ${engineName}: ${errors.join('; ')}`);
      const line = (label, ms) => console.log(`  ${label.padEnd(44)} ${ms.toFixed(0).padStart(7)} ms   ratio ${(ms / baseline.ms).toFixed(2)}`);
      console.log(`${engineName}: ${(baseline.bytes / MB).toFixed(1)} MB of WAV, ${(archive.bytes / MB).toFixed(1)} MB ${archive.name}`);
      line(`sum of ${TRACKS} encodes on the page, baseline`, baseline.ms);
      line('export worker: copy and encodes, no archive', encodesInWorker.ms);
      line('export worker: session ZIP', archiveInWorker.ms);
      line('"Session als ZIP": click to download', archive.ms);
      return { baseline, encodesInWorker, archiveInWorker, archive, ratio: archive.ms / baseline.ms };
    } finally {
      await close();
    }
  } finally {
    await engine.close();
  }
}

const fixtures = fixtureFolder('session-export-bench');
try {
  const files = makeTracks(fixtures);
  console.log(`${TRACKS} stereo tracks of ${FRAMES} frames at ${RATE} Hz: ${((TRACKS * FRAMES * CHANNELS * 4) / 2 ** 20).toFixed(2)} MiB of samples, budget ${MEMORY_BUDGET_BYTES / 2 ** 20} MiB`);
  const engines = (process.env.BRV_ENGINES ?? Object.keys(starters).join(',')).split(',').map((name) => name.trim());
  const results = {};
  for (const engineName of engines) {
    if (!starters[engineName]) throw new Error(`unknown engine ${engineName}; known: ${Object.keys(starters).join(', ')}`);
    results[engineName] = await measure(engineName, files);
  }
  const resultsDir = path.join(repoRoot, 'bench/results');
  await mkdir(resultsDir, { recursive: true });
  await writeFile(path.join(resultsDir, 'session-export-page.json'), JSON.stringify({ tracks: TRACKS, frames: FRAMES, rate: RATE, results }, null, 2));
} finally {
  fixtures.remove();
}
