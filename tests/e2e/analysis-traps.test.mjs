// A trap of the analysis library is no property of the music: the section worker that trapped
// is replaced and its task runs again, and only a trap that repeats on a fresh instance is
// recorded. The library traps for real inside its beat tracker (library-traps.mjs).
import assert from 'node:assert/strict';
import { after, before } from 'node:test';
import { fixtureFolder } from '../web/support/audio-files.mjs';
import { ANALYSIS_WAIT_MS } from './analysis-waits.mjs';
import { musicFile, selectedTrackSettled } from './editor-fixtures.mjs';
import { pollUntil } from './harness/bounded.mjs';
import { forEachEngine } from './harness/engines.mjs';
import { trapAnalysisLibrary } from './library-traps.mjs';

const fixtures = fixtureFolder('analysis-traps');
let music;

before(() => {
  music = musicFile(fixtures.file('music.wav'));
});
after(() => fixtures.remove());

// The selected track as the analysis left it, and the page's console warnings so far.
function analysed() {
  return import('./app.js').then(({ current }) => {
    const { status, bpm, key, result } = current();
    return { status, bpm, key, tempoErrors: result.tempoErrors, warnings: window.__brvWarnings };
  });
}

async function analyseMusic(page, plan) {
  await page.goto('index.html');
  await page.evaluate(trapAnalysisLibrary, plan);
  await page.setInputFiles('#files', [music]);
  await pollUntil(() => page.evaluate(selectedTrackSettled), { timeoutMs: ANALYSIS_WAIT_MS, intervalMs: 250, what: 'the track prepared' });
  return page.evaluate(analysed);
}

const ranAgain = /^The analysis library trapped in the beat tracker of tempo section 1, beat tracker: .+\. The task runs again on a fresh instance\.$/;
const recorded = /^The analysis library trapped in the beat tracker of tempo section 1, beat tracker: .+\. It trapped on a fresh instance too and is recorded as the run's failure\.$/;

for (const { name, how } of [
  { name: 'an access out of bounds', how: 'access' },
  { name: 'a heap that may not grow', how: 'grow' },
]) {
  forEachEngine(`${name} in one beat-tracker run: the task runs again and the track gets its tempo`, async (page) => {
    const { warnings, ...track } = await analyseMusic(page, { how, runs: 'first' });
    assert.deepEqual(track, { status: 'ready', bpm: 120, key: 'A Major', tempoErrors: [] }, `warnings: ${JSON.stringify(warnings)}`);
    assert.equal(warnings.length, 1, JSON.stringify(warnings));
    assert.match(warnings[0], ranAgain);
    assert.deepEqual(await page.consoleErrors(), []);
  });
}

forEachEngine('a trap in every beat-tracker run is recorded once; a re-analysis without traps finds the tempo', async (page) => {
  const { warnings, tempoErrors, ...track } = await analyseMusic(page, { how: 'access', runs: 'every' });
  assert.deepEqual(track, { status: 'ready', bpm: 0, key: 'A Major' }, `warnings: ${JSON.stringify(warnings)}`);
  assert.equal(tempoErrors.length, 1, JSON.stringify(tempoErrors));
  assert.match(tempoErrors[0], /out of bounds/i);
  assert.equal(warnings.length, 2, JSON.stringify(warnings));
  assert.match(warnings[0], ranAgain);
  assert.match(warnings[1], recorded);
  assert.ok(warnings.every((warning) => warning.includes(`: ${tempoErrors[0]}. `)), 'the warnings name the recorded text');

  await page.evaluate(() => (window.__brvTrapPlan = null));
  await page.click('#reanalyze');
  // The queue takes the track at once, so it is no longer settled until the analysis ends.
  await pollUntil(() => page.evaluate(selectedTrackSettled), { timeoutMs: ANALYSIS_WAIT_MS, intervalMs: 250, what: 'the track analysed again' });
  const again = await page.evaluate(analysed);
  assert.deepEqual(again, { status: 'ready', bpm: 120, key: 'A Major', tempoErrors: [], warnings });
  assert.deepEqual(await page.consoleErrors(), []);
});
