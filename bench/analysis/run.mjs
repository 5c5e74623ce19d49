// Benchmark of the analysis worker, not a test. For every audio file of a folder, in headless
// Chromium and in the real host: the worker's analysis time and its time per audio minute, the
// key cross-check's time as a fraction of the analysis time, and as the baseline in the same
// run essentia.js's RhythmExtractor2013 over the whole file, with the ratio of the two. With a
// labels.csv (file, bpm, key) beside the files it also scores tempo (Acc1, Acc2), the key
// (exact, MIREX weighted) and the cross-check's own key the same way.
//
//   BRV_HOST_BINARY=build/test/brelvane xvfb-run -a -s "-screen 0 1920x1080x24" \
//     node bench/analysis/run.mjs <folder>          (BRV_ENGINES=chromium or host for one)
import { mkdir, readFile, readdir, writeFile } from 'node:fs/promises';
import path from 'node:path';
import { analysisWorkerFile } from '../../scripts/front-end/analysis-worker.mjs';
import { fileVersion } from '../../scripts/front-end/version-stamps.mjs';
import { startChromiumEngine } from '../../tests/e2e/harness/chromium.mjs';
import { startHostEngine } from '../../tests/e2e/harness/host.mjs';
import { repoRoot } from '../../tests/e2e/harness/locations.mjs';
import { addFileInput, analyzeFile, baselineFile, keyCheckFile } from './page-jobs.mjs';
import { printRatingWarnings } from './rating-warnings.mjs';
import { keyScore, parseLabels, tempoAccuracy } from './scores.mjs';

const starters = { chromium: startChromiumEngine, host: startHostEngine };
const audioName = /\.(mp3|wav|wave|flac|ogg|oga|opus|m4a|aac)$/i;

async function readLabels(folder) {
  try {
    return parseLabels(await readFile(path.join(folder, 'labels.csv'), 'utf8'));
  } catch (error) {
    if (error.code === 'ENOENT') return null;
    throw error;
  }
}

async function measure(engineName, folder, names) {
  const engine = await starters[engineName]();
  try {
    const { page, close } = await engine.open();
    try {
      await page.goto('index.html');
      await page.evaluate(addFileInput);
      await page.setInputFiles('#bench-files', names.map((name) => path.resolve(folder, name)));
      const address = `analyze-worker.js?v=${fileVersion(analysisWorkerFile)}`;
      const rows = [];
      for (let index = 0; index < names.length; index += 1) {
        const analysed = await page.evaluate(analyzeFile, index, address);
        if (analysed.seconds === 0) {
          console.log(`${analysed.name.padEnd(18)} the engine did not decode it (${analysed.error}): left out`);
          rows.push({ ...analysed, undecoded: true });
          continue;
        }
        const row = { ...analysed, ...(await page.evaluate(keyCheckFile)), ...(await page.evaluate(baselineFile)) };
        rows.push(row);
        printRow(row);
      }
      return rows;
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

function printRow(row) {
  const perMinute = row.analysisMs / 1000 / (row.seconds / 60);
  console.log(
    `${row.name.padEnd(18)} ${fixed(row.seconds, 1)} s audio ${fixed(row.analysisMs / 1000)} s analysis ${fixed(perMinute)} s/min` +
      ` ${fixed(row.baselineMs / 1000)} s baseline ${fixed(row.analysisMs / row.baselineMs)} ×   ${String(row.bpm).padStart(6)} BPM  ${(row.key || '(no key)').padEnd(9)}` +
      `  cross-check ${fixed(row.keyCheckMs / row.analysisMs)} of the analysis time  ${row.keyCheckError ? `failed: ${row.keyCheckError}` : row.keyCheck || '(no key)'}`,
  );
}

function summarize(engineName, allRows, labels) {
  const rows = allRows.filter((row) => !row.undecoded);
  const undecoded = allRows.filter((row) => row.undecoded).map((row) => row.name);
  const total = (field) => rows.reduce((sum, row) => sum + row[field], 0);
  console.log(`\n${engineName}: ${rows.length} files, ${(total('seconds') / 60).toFixed(2)} min of audio`);
  if (undecoded.length) console.log(`  not decoded by this engine, left out: ${undecoded.join(', ')}`);
  console.log(`  analysis ${(total('analysisMs') / 1000).toFixed(1)} s, ${(total('analysisMs') / 1000 / (total('seconds') / 60)).toFixed(2)} s per audio minute`);
  console.log(`  baseline ${(total('baselineMs') / 1000).toFixed(1)} s; analysis / baseline: ${(total('analysisMs') / total('baselineMs')).toFixed(2)} over all, median ${median(rows.map((row) => row.analysisMs / row.baselineMs)).toFixed(2)}`);
  console.log(`  key cross-check ${(total('keyCheckMs') / 1000).toFixed(1)} s; cross-check / analysis: ${(total('keyCheckMs') / total('analysisMs')).toFixed(3)} over all, median ${median(rows.map((row) => row.keyCheckMs / row.analysisMs)).toFixed(3)}`);
  const checkFailures = rows.filter((row) => row.keyCheckError);
  if (checkFailures.length) console.log(`  cross-check failed for ${checkFailures.map((row) => `${row.name} (${row.keyCheckError})`).join(', ')}`);
  const labelled = rows.filter((row) => labels?.has(row.name));
  if (!labelled.length) return;
  const count = (test) => labelled.filter(test).length;
  const label = (row) => labels.get(row.name);
  console.log(`  ${labelled.length} labelled files:`);
  console.log(`  tempo Acc1 ${percent(count((row) => tempoAccuracy(row.bpm, label(row).bpm).acc1), labelled.length)}, Acc2 ${percent(count((row) => tempoAccuracy(row.bpm, label(row).bpm).acc2), labelled.length)}` +
    `  (baseline Acc1 ${percent(count((row) => tempoAccuracy(row.baselineBpm, label(row).bpm).acc1), labelled.length)}, Acc2 ${percent(count((row) => tempoAccuracy(row.baselineBpm, label(row).bpm).acc2), labelled.length)})`);
  const keyLine = (field) => {
    const weighted = labelled.reduce((sum, row) => sum + keyScore(row[field], label(row).key), 0);
    return `exact ${percent(count((row) => row[field] === label(row).key), labelled.length)}, MIREX weighted ${percent(weighted, labelled.length)}`;
  };
  console.log(`  key ${keyLine('key')}; cross-check's own key ${keyLine('keyCheck')}`);
  console.log(`  cross-check names the main key for ${percent(count((row) => row.key && row.keyCheck === row.key), labelled.length)}`);
  printRatingWarnings(labelled, label);
  for (const row of labelled) {
    const { bpm, key } = label(row);
    const misses = [
      !tempoAccuracy(row.bpm, bpm).acc1 && `tempo ${row.bpm} for ${bpm}`,
      row.key !== key && `key "${row.key}" for "${key}"`,
      row.keyCheck !== key && `cross-check "${row.keyCheck}"`,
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
const results = {};
for (const engineName of engines) {
  if (!starters[engineName]) throw new Error(`unknown engine ${engineName}; known: ${Object.keys(starters).join(', ')}`);
  console.log(`\n== ${engineName}`);
  results[engineName] = await measure(engineName, folder, names);
}
for (const engineName of engines) summarize(engineName, results[engineName], labels);
const resultsDir = path.join(repoRoot, 'bench/results');
await mkdir(resultsDir, { recursive: true });
const file = path.join(resultsDir, `analysis-${new Date().toISOString().replace(/[:.]/g, '-')}.json`);
await writeFile(file, JSON.stringify({ folder: path.resolve(folder), results }, null, 2));
console.log(`\nper-file results: ${path.relative(process.cwd(), file)}`);
