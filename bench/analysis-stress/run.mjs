// Stress run of the analysis in the real host, not a test: analyses the files of a folder
// round-robin, one after the other in one page session, until `count` analyses are done, and
// counts the crashes of the page's web process (its exit) on the way. After a crash it notes
// how many analyses the session and the run had done, the kernel log's new segfault lines and
// the web process's core file, starts a new host session and goes on.
//
//   ulimit -c unlimited   # optional: core files of the web process (see README.md)
//   BRV_HOST_BINARY=build/bench/brelvane xvfb-run -a -s "-screen 0 1920x1080x24" \
//     node bench/analysis-stress/run.mjs <folder> [count, default 300]
import { createHash } from 'node:crypto';
import { mkdir, readdir, readFile, writeFile } from 'node:fs/promises';
import path from 'node:path';
import { startHostEngine } from '../../tests/e2e/harness/host.mjs';
import { repoRoot } from '../../tests/e2e/harness/locations.mjs';
import { childrenOf } from '../../tests/e2e/harness/process-tree.mjs';
import { addFileInput, analyzeOnce } from './page-jobs.mjs';
import { newSegfaultLines, segfaultLines } from './kernel-log.mjs';

const audioName = /\.(mp3|wav|wave|flac|ogg|oga|opus|m4a|aac)$/i;
const coreDir = process.env.BRV_CORE_DIR;

async function commandName(pid) {
  try {
    return (await readFile(`/proc/${pid}/comm`, 'utf8')).trim();
  } catch (error) {
    if (error.code === 'ENOENT') return null;
    throw error;
  }
}

// The host's web process (WebKitWebProcess; its name is cut to 15 characters).
async function webProcessOf(hostPid) {
  for (const child of await childrenOf(hostPid)) {
    if ((await commandName(child))?.startsWith('WebKitWebProces')) return child;
  }
  return null;
}

async function coreFiles() {
  return coreDir ? new Set(await readdir(coreDir).catch(() => [])) : new Set();
}

async function openSession(folder, names) {
  const engine = await startHostEngine();
  const { page } = await engine.open();
  await page.goto('index.html');
  const cores = await page.evaluate(addFileInput);
  await page.setInputFiles('#stress-files', names.map((name) => path.resolve(folder, name)));
  return { engine, page, cores, webProcess: await webProcessOf(page.hostPid) };
}

const folder = process.argv[2];
const count = Number(process.argv[3] ?? 300);
if (!folder || !(count > 0)) {
  console.error('usage: node bench/analysis-stress/run.mjs <folder of audio files> [count]');
  process.exit(2);
}
const names = (await readdir(folder)).filter((name) => audioName.test(name)).sort();
if (!names.length) throw new Error(`no audio files in ${folder}`);

const analyses = [];
// Each distinct result once, under its digest, to see where results of one file differ.
const results = new Map();
const crashes = [];
let knownSegfaults = await segfaultLines();
let knownCores = await coreFiles();
let session = null;
let sessionAnalyses = 0;
const started = Date.now();
try {
  while (analyses.length < count) {
    if (!session) {
      session = await openSession(folder, names);
      sessionAnalyses = 0;
      console.log(`session: web process ${session.webProcess}, navigator.hardwareConcurrency ${session.cores}`);
    }
    const index = analyses.length % names.length;
    try {
      const { result, ...timed } = await session.page.evaluate(analyzeOnce, index);
      const digest = createHash('sha256').update(result).digest('hex').slice(0, 16);
      const parsed = JSON.parse(result);
      analyses.push({ ...timed, bpm: parsed.bpm, digest });
      if (!results.has(digest)) results.set(digest, parsed);
      knownSegfaults = await segfaultLines();
      sessionAnalyses += 1;
      console.log(`${String(analyses.length).padStart(4)} ${timed.name.padEnd(16)} ${(timed.analysisMs / 1000).toFixed(2).padStart(6)} s  ${digest}`);
      for (const warning of timed.traps) console.log(`  ${warning}`);
    } catch (error) {
      const webProcessGone = session.webProcess !== null && (await commandName(session.webProcess)) === null;
      const kernel = newSegfaultLines(knownSegfaults, await segfaultLines());
      knownSegfaults = await segfaultLines();
      // Core files are named with the crashed process's id (core_pattern's %p).
      const cores = [...(await coreFiles())].filter((file) => !knownCores.has(file) && file.includes(`.${session.webProcess}.`));
      knownCores = await coreFiles();
      const crash = { afterAnalyses: analyses.length, inSession: sessionAnalyses, file: names[index], error: error.message.split('\n')[0], webProcessGone, kernel, cores };
      crashes.push(crash);
      console.log(`CRASH after ${crash.afterAnalyses} analyses (${crash.inSession} in this session) while analysing ${crash.file}: ${crash.error}`);
      console.log(`  web process ${session.webProcess} ${webProcessGone ? 'has exited' : 'still runs'}`);
      for (const line of kernel) console.log(`  kernel log since the last analysis (any process): ${line}`);
      for (const file of cores) console.log(`  core: ${path.join(coreDir, file)}`);
      await session.engine.close();
      session = null;
      // A failure that is no crash of the web process would repeat itself: stop there.
      if (!webProcessGone) throw error;
    }
  }
} finally {
  await session?.engine.close();
}

const seconds = analyses.reduce((total, row) => total + row.seconds, 0);
const analysisMs = analyses.reduce((total, row) => total + row.analysisMs, 0);
const digests = new Map();
for (const { name, digest } of analyses) digests.set(name, new Set([...(digests.get(name) ?? []), digest]));
const unstable = [...digests].filter(([, set]) => set.size > 1).map(([name]) => name);
console.log(`\n${analyses.length} analyses of ${names.length} files (${(seconds / 60).toFixed(1)} min of audio) in ${((Date.now() - started) / 60000).toFixed(1)} min`);
console.log(`web-process crashes: ${crashes.length}${crashes.length ? ` (after ${crashes.map((crash) => crash.afterAnalyses).join(', ')} analyses)` : ''}`);
console.log(`analysis time ${(analysisMs / 1000).toFixed(1)} s, ${(analysisMs / 1000 / (seconds / 60)).toFixed(3)} s per audio minute`);
const trapped = analyses.filter((row) => row.traps.length > 0);
console.log(`library traps worked around: ${trapped.reduce((total, row) => total + row.traps.length, 0)}, in ${trapped.length} analyses`);
console.log(`analyses without a tempo: ${analyses.filter((row) => row.bpm === 0).length}`);
console.log(`results the same for every analysis of a file: ${unstable.length ? `no, they differ for ${unstable.join(', ')}` : 'yes'}`);
const resultsDir = path.join(repoRoot, 'bench/results');
await mkdir(resultsDir, { recursive: true });
const file = path.join(resultsDir, `analysis-stress-${new Date().toISOString().replace(/[:.]/g, '-')}.json`);
await writeFile(file, JSON.stringify({ folder: path.resolve(folder), analyses, crashes, digests: Object.fromEntries([...digests].map(([name, set]) => [name, [...set]])), results: Object.fromEntries(results) }, null, 2));
console.log(`per-analysis results: ${path.relative(process.cwd(), file)}`);
