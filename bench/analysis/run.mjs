// Benchmark of the analysis worker, not a test. For every audio file of a folder, in headless
// Chromium and in the real host: the worker's analysis time and its time per audio minute,
// against one call of essentia.js's RhythmExtractor2013 (default settings, library loaded) over
// the whole file in the same run; the sequential worker of before on the same signal, its time
// and whether its result is the same; the key cross-check's time as a fraction of the analysis
// time; and a 20-minute track made of the files, against the page's 240 s limit. With a
// labels.csv (file, bpm, key) beside the files it also scores tempo (Acc1, Acc2), the key
// (exact, MIREX weighted) and the cross-check's own key the same way.
//
//   BRV_HOST_BINARY=build/test/brelvane xvfb-run -a -s "-screen 0 1920x1080x24" \
//     node bench/analysis/run.mjs <folder>          (BRV_ENGINES=chromium or host for one)
import { mkdir, readFile, readdir, writeFile } from 'node:fs/promises';
import path from 'node:path';
import { setTimeout as sleep } from 'node:timers/promises';
import { isDeepStrictEqual } from 'node:util';
import { ANALYSIS_TIME_LIMIT_MS } from '../../desktop-dist/analysis-clients.js';
import { analysisWorkerFile } from '../../scripts/front-end/analysis-worker.mjs';
import { fileVersion } from '../../scripts/front-end/version-stamps.mjs';
import { startChromiumEngine } from '../../tests/e2e/harness/chromium.mjs';
import { startHostEngine } from '../../tests/e2e/harness/host.mjs';
import { repoRoot } from '../../tests/e2e/harness/locations.mjs';
import { addBenchTools, analyzeFile, analyzeLongTrack, baselineFile, collectLongTrack, keyCheckFile, sequentialFile } from './page-jobs.mjs';
import { printRatingWarnings } from './rating-warnings.mjs';
import { KEY_SCORE_CONVENTION, keyScore, parseLabels, tempoAccuracy } from './scores.mjs';
import { sequentialRevision, sequentialWorkerSource } from './sequential-worker.mjs';

const starters = { chromium: startChromiumEngine, host: startHostEngine };
const audioName = /\.(mp3|wav|wave|flac|ogg|oga|opus|m4a|aac)$/i;
const LONG_TRACK_SECONDS = 20 * 60;

async function readLabels(folder) {
  try {
    return parseLabels(await readFile(path.join(folder, 'labels.csv'), 'utf8'));
  } catch (error) {
    if (error.code === 'ENOENT') return null;
    throw error;
  }
}

// Runs a page job to its end: started in one page call, its outcome polled in others.
async function inPage(page, job, ...args) {
  await page.evaluate(
    (source, jobArgs) => {
      window.benchOutcome = undefined;
      new Function(`return (${source})`)()(...jobArgs).then(
        (value) => (window.benchOutcome = { value }),
        (error) => (window.benchOutcome = { error: String(error?.message ?? error) }),
      );
    },
    job.toString(),
    args,
  );
  for (;;) {
    const outcome = await page.evaluate(() => window.benchOutcome ?? null);
    if (outcome?.error) throw new Error(`${job.name}: ${outcome.error}`);
    if (outcome) return outcome.value;
    await sleep(250);
  }
}

// Top-level fields in which two results differ.
function differences(result, reference) {
  const fields = new Set([...Object.keys(result), ...Object.keys(reference)]);
  return [...fields].filter((field) => !isDeepStrictEqual(result[field], reference[field]));
}

async function measure(engineName, folder, names, sequentialSource) {
  const engine = await starters[engineName]();
  try {
    const { page, close } = await engine.open();
    try {
      await page.goto('index.html');
      const cores = await page.evaluate(addBenchTools);
      console.log(`navigator.hardwareConcurrency ${cores}`);
      await page.setInputFiles('#bench-files', names.map((name) => path.resolve(folder, name)));
      const address = `analyze-worker.js?v=${fileVersion(analysisWorkerFile)}`;
      const rows = [];
      for (let index = 0; index < names.length; index += 1) {
        const analysed = await inPage(page, analyzeFile, index, address);
        if (analysed.seconds === 0) {
          console.log(`${analysed.name.padEnd(18)} the engine did not decode it (${analysed.error}): left out`);
          rows.push({ ...analysed, undecoded: true });
          continue;
        }
        const { result, ...timed } = analysed;
        const { sequential, sequentialMs } = await inPage(page, sequentialFile, sequentialSource);
        const row = {
          ...timed,
          bpm: result.bpm,
          key: result.key,
          result,
          sequentialMs,
          differences: differences(result, sequential),
          ...(await inPage(page, keyCheckFile)),
          ...(await inPage(page, baselineFile)),
        };
        await page.evaluate(collectLongTrack, LONG_TRACK_SECONDS);
        rows.push(row);
        printRow(row);
      }
      const long = rows.some((row) => !row.undecoded)
        ? { ...(await inPage(page, analyzeLongTrack, LONG_TRACK_SECONDS, address)), ...(await inPage(page, baselineFile)) }
        : null;
      return { cores, rows, long };
    } finally {
      await close();
    }
  } finally {
    await engine.close();
  }
}

const fixed = (value, digits = 2) => value.toFixed(digits).padStart(8);
const percent = (part, whole) => `${((100 * part) / whole).toFixed(1)} %`;
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const perMinute = (ms, seconds) => ms / 1000 / (seconds / 60);

function printRow(row) {
  const same = row.differences.length ? `differs from the sequential worker in ${row.differences.join(', ')}` : 'same as the sequential worker';
  console.log(
    `${row.name.padEnd(18)} ${fixed(row.seconds, 1)} s audio ${fixed(row.analysisMs / 1000)} s analysis ${fixed(perMinute(row.analysisMs, row.seconds))} s/min` +
      ` ${fixed(row.analysisMs / row.baselineMs)} × RhythmExtractor2013 ${fixed(row.sequentialMs / row.analysisMs)} × faster than sequential   ${String(row.bpm).padStart(6)} BPM  ${(row.key || '(no key)').padEnd(9)}` +
      `  cross-check ${fixed(row.keyCheckMs / row.analysisMs)} of the analysis time  ${row.keyCheckError ? `failed: ${row.keyCheckError}` : row.keyCheck || '(no key)'}  ${same}`,
  );
}

function summarize(engineName, { cores, rows: allRows, long }, labels) {
  const rows = allRows.filter((row) => !row.undecoded);
  const undecoded = allRows.filter((row) => row.undecoded).map((row) => row.name);
  const total = (field) => rows.reduce((sum, row) => sum + row[field], 0);
  console.log(`\n${engineName} (navigator.hardwareConcurrency ${cores}): ${rows.length} files, ${(total('seconds') / 60).toFixed(2)} min of audio`);
  if (undecoded.length) console.log(`  not decoded by this engine, left out: ${undecoded.join(', ')}`);
  if (!rows.length) return;
  const ratios = rows.map((row) => row.analysisMs / row.baselineMs);
  console.log(`  analysis ${(total('analysisMs') / 1000).toFixed(1)} s, ${perMinute(total('analysisMs'), total('seconds')).toFixed(2)} s per audio minute`);
  console.log(`  RhythmExtractor2013 over each whole file (default settings, library loaded) ${(total('baselineMs') / 1000).toFixed(1)} s, ${perMinute(total('baselineMs'), total('seconds')).toFixed(2)} s per audio minute`);
  console.log(`  analysis / RhythmExtractor2013: ${(total('analysisMs') / total('baselineMs')).toFixed(2)} over all, median ${median(ratios).toFixed(2)}, largest ${Math.max(...ratios).toFixed(2)}`);
  console.log(`  sequential worker ${(total('sequentialMs') / 1000).toFixed(1)} s, ${perMinute(total('sequentialMs'), total('seconds')).toFixed(2)} s per audio minute; ${(total('sequentialMs') / total('analysisMs')).toFixed(2)} times the analysis`);
  const differing = rows.filter((row) => row.differences.length);
  console.log(`  results equal to the sequential worker's: ${rows.length - differing.length} of ${rows.length}` +
    (differing.length ? `; differing: ${differing.map((row) => `${row.name} (${row.differences.join(', ')})`).join('; ')}` : ''));
  if (long) {
    console.log(`  ${long.seconds / 60}-minute track: analysis ${(long.analysisMs / 1000).toFixed(1)} s of the ${ANALYSIS_TIME_LIMIT_MS / 1000} s limit (${percent(long.analysisMs, ANALYSIS_TIME_LIMIT_MS)}),` +
      ` ${(long.analysisMs / long.baselineMs).toFixed(2)} × RhythmExtractor2013 over it (${(long.baselineMs / 1000).toFixed(1)} s); ${long.bpm} BPM, ${long.key || '(no key)'}`);
  }
  console.log(`  key cross-check ${(total('keyCheckMs') / 1000).toFixed(1)} s; cross-check / analysis: ${(total('keyCheckMs') / total('analysisMs')).toFixed(3)} over all, median ${median(rows.map((row) => row.keyCheckMs / row.analysisMs)).toFixed(3)}`);
  const checkFailures = rows.filter((row) => row.keyCheckError);
  if (checkFailures.length) console.log(`  cross-check failed for ${checkFailures.map((row) => `${row.name} (${row.keyCheckError})`).join(', ')}`);
  scoreLabels(rows, labels);
}

// Files without a tempo label are left out of the tempo scores, files without a key label out
// of the key scores.
function scoreLabels(rows, labels) {
  const label = (row) => labels?.get(row.name);
  const withTempo = rows.filter((row) => label(row)?.bpm > 0);
  const withKey = rows.filter((row) => label(row)?.key);
  const count = (list, test) => list.filter(test).length;
  if (withTempo.length) {
    const accuracy = (field, which) => percent(count(withTempo, (row) => tempoAccuracy(row[field], label(row).bpm)[which]), withTempo.length);
    console.log(`  tempo, ${withTempo.length} labelled files: Acc1 ${accuracy('bpm', 'acc1')}, Acc2 ${accuracy('bpm', 'acc2')}` +
      `  (RhythmExtractor2013 Acc1 ${accuracy('baselineBpm', 'acc1')}, Acc2 ${accuracy('baselineBpm', 'acc2')})`);
  }
  if (withKey.length) {
    const keyLine = (field) => {
      const weighted = withKey.reduce((sum, row) => sum + keyScore(row[field], label(row).key), 0);
      return `exact ${percent(count(withKey, (row) => row[field] === label(row).key), withKey.length)}, weighted ${percent(weighted, withKey.length)}`;
    };
    console.log(`  key, ${withKey.length} labelled files: ${keyLine('key')}; cross-check's own key ${keyLine('keyCheck')}`);
    console.log(`  weighted key score: ${KEY_SCORE_CONVENTION}`);
    console.log(`  cross-check names the main key for ${percent(count(withKey, (row) => row.key && row.keyCheck === row.key), withKey.length)}`);
  }
  printRatingWarnings(withTempo, withKey, label);
  for (const row of rows.filter((entry) => label(entry))) {
    const { bpm, key } = label(row);
    const misses = [
      bpm > 0 && !tempoAccuracy(row.bpm, bpm).acc1 && `tempo ${row.bpm} for ${bpm}`,
      key && row.key !== key && `key "${row.key}" for "${key}"`,
      key && row.keyCheck !== key && `cross-check "${row.keyCheck}"`,
    ].filter(Boolean);
    if (misses.length) console.log(`    ${row.name}: ${misses.join(', ')}`);
  }
}

const folder = process.argv[2];
if (!folder) {
  console.error('usage: node bench/analysis/run.mjs <folder of audio files>');
  process.exit(2);
}
const names = (await readdir(folder)).filter((name) => audioName.test(name)).sort();
if (!names.length) throw new Error(`no audio files in ${folder}`);
const labels = await readLabels(folder);
const engines = (process.env.BRV_ENGINES ?? Object.keys(starters).join(',')).split(',').map((name) => name.trim());
const revision = sequentialRevision();
console.log(`sequential worker: as of ${revision.slice(0, 12)}`);
const sequentialSource = await sequentialWorkerSource(revision);
const results = {};
for (const engineName of engines) {
  if (!starters[engineName]) throw new Error(`unknown engine ${engineName}; known: ${Object.keys(starters).join(', ')}`);
  console.log(`\n== ${engineName}`);
  results[engineName] = await measure(engineName, folder, names, sequentialSource);
}
for (const engineName of engines) summarize(engineName, results[engineName], labels);
const resultsDir = path.join(repoRoot, 'bench/results');
await mkdir(resultsDir, { recursive: true });
const file = path.join(resultsDir, `analysis-${new Date().toISOString().replace(/[:.]/g, '-')}.json`);
await writeFile(file, JSON.stringify({ folder: path.resolve(folder), sequentialRevision: revision, results }, null, 2));
console.log(`\nper-file results: ${path.relative(process.cwd(), file)}`);
