// The generated front-end files: the analysis worker script and the version queries.
import assert from 'node:assert/strict';
import { mkdir, mkdtemp, readFile, rm, writeFile } from 'node:fs/promises';
import os from 'node:os';
import path from 'node:path';
import { test } from 'node:test';
import { analysisWorkerFile, analysisWorkerSource, sectionWorkerFile, sectionWorkerSource } from '../../scripts/front-end/analysis-worker.mjs';
import { frontEndDir } from '../../scripts/front-end/paths.mjs';
import { fileVersion, stampVersionReferences, versionReferences } from '../../scripts/front-end/version-stamps.mjs';
import { runAnalysisJob } from '../../worker-src/analyze-worker/job.js';
import { clickTrackWithChords } from './support/analysis-signals.mjs';
import { BuiltWorker } from './support/built-worker.mjs';
import { loadEssentia } from './support/essentia-node.mjs';
import { inlineRunner } from './support/section-tasks.mjs';

const rebuild = 'run "node scripts/build-front-end.mjs"';

test('the analysis worker and its section worker in desktop-dist are the builds of their current sources', async () => {
  for (const [file, source] of [[analysisWorkerFile, analysisWorkerSource], [sectionWorkerFile, sectionWorkerSource]]) {
    const built = await readFile(file, 'utf8').catch(() => '');
    assert.ok(built === (await source()), `${path.relative(frontEndDir, file)} is missing or stale: ${rebuild}`);
  }
});

// What the built analysis worker posts for one request, up to its final reply, and every
// worker it made.
async function askBuiltWorker(request) {
  const made = [];
  const worker = new BuiltWorker(`analyze-worker.js?v=${fileVersion(analysisWorkerFile)}`, made);
  const posted = [];
  await new Promise((resolve) => {
    worker.onmessage = ({ data }) => {
      posted.push(data);
      if (data.type !== 'progress') resolve();
    };
    worker.postMessage(request);
  });
  return { posted, sectionWorkers: made.slice(1) };
}

test('the built workers answer exactly like the analysis job with the page module, on section workers', async () => {
  const audio = clickTrackWithChords({ seconds: 12, bpm: 118, tonic: 5, mode: 'Minor' });
  const expected = [];
  await runAnalysisJob(audio.slice(), inlineRunner(loadEssentia()), (message) => expected.push(structuredClone(message)));
  const { posted, sectionWorkers } = await askBuiltWorker({ audio });
  assert.equal(posted.at(-1).type, 'result');
  assert.equal(posted.at(-1).result.key, 'F Minor');
  assert.deepEqual(posted, expected);
  assert.equal(sectionWorkers.length, 2, 'one core of three stays with the page');
  assert.ok(sectionWorkers.every((worker) => worker.terminated), 'the section workers end with the job');
  const failed = await askBuiltWorker({});
  assert.deepEqual(failed.posted, [{ type: 'error', message: "Cannot read properties of undefined (reading 'length')" }]);
});

async function frontEndFixture(files) {
  const dir = await mkdtemp(path.join(os.tmpdir(), 'brv-stamps-'));
  for (const [name, text] of Object.entries(files)) {
    await mkdir(path.dirname(path.join(dir, name)), { recursive: true });
    await writeFile(path.join(dir, name), text);
  }
  return dir;
}

test('stamping gives every version query the digest of its file as built', async () => {
  const dir = await frontEndFixture({
    'index.html': '<script type="module" src="app.js?v="></script>',
    'app.js': "import { x } from './lib/shared.js?v=0123';\nnew Worker('work.js?v=ffffffffffff');\n",
    'work.js': "importScripts('/lib/shared.js?v=');\n",
    'lib/shared.js': 'export const x = 1;\n',
    'vendor/other.js': "load('missing.js?v=1');\n",
  });
  try {
    stampVersionReferences(dir);
    const references = versionReferences(dir);
    assert.deepEqual(
      references.map(({ file, name }) => [path.relative(dir, file), name]).sort(),
      [['app.js', './lib/shared.js'], ['app.js', 'work.js'], ['index.html', 'app.js'], ['work.js', '/lib/shared.js']],
    );
    for (const { name, target, version } of references) assert.equal(version, fileVersion(target), name);
    assert.match(await readFile(path.join(dir, 'app.js'), 'utf8'), /work\.js\?v=[0-9a-f]{12}'/);
    assert.equal(await readFile(path.join(dir, 'vendor/other.js'), 'utf8'), "load('missing.js?v=1');\n", 'third-party files stay');

    const before = await Promise.all(['index.html', 'app.js', 'work.js'].map((name) => readFile(path.join(dir, name), 'utf8')));
    stampVersionReferences(dir);
    const after = await Promise.all(['index.html', 'app.js', 'work.js'].map((name) => readFile(path.join(dir, name), 'utf8')));
    assert.deepEqual(after, before, 'a second stamping changes nothing');

    await writeFile(path.join(dir, 'lib/shared.js'), 'export const x = 2;\n');
    stampVersionReferences(dir);
    for (const { name, target, version } of versionReferences(dir)) assert.equal(version, fileVersion(target), `${name} after a change`);
    assert.notEqual(await readFile(path.join(dir, 'index.html'), 'utf8'), before[0], 'a change travels up the chain of references');
  } finally {
    await rm(dir, { recursive: true, force: true });
  }
});

test('stamping refuses a reference to a missing file and a cycle', async () => {
  const cases = [
    [{ 'a.js': "import './gone.js?v=';" }, /^Error: a\.js refers to \.\/gone\.js\?v=, but there is no such file$/],
    [{ 'a.js': "import './b.js?v=';", 'b.js': "import './a.js?v=';" }, /^Error: version references form a cycle: a\.js -> b\.js -> a\.js$/],
  ];
  for (const [files, failure] of cases) {
    const dir = await frontEndFixture(files);
    try {
      assert.throws(() => stampVersionReferences(dir), (error) => failure.test(String(error)));
    } finally {
      await rm(dir, { recursive: true, force: true });
    }
  }
});

test('every version query in desktop-dist names the digest of its file', (t) => {
  const references = versionReferences();
  if (references.length === 0) return t.skip('no version queries in desktop-dist yet');
  for (const { file, name, target, version } of references) {
    assert.equal(version, fileVersion(target), `${path.relative(frontEndDir, file)}: ${name}?v= is stale: ${rebuild}`);
  }
});
