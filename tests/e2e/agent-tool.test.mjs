// The agent tool against the live session in each engine: decoded audio gives the sample
// rate, hand-set tempo and key make a track ready, and the key is reported with sharps
// while the page shows flats. Neither engine offers a tool registry, so the page has
// registered nothing and works on; the tool is built here over the page's own tracks.
import assert from 'node:assert/strict';
import { writeFileSync } from 'node:fs';
import { after, before } from 'node:test';
import { NO_PARAMETERS_MESSAGE } from '../../desktop-dist/agent-tool.js';
import { fixtureFolder, toneWav } from '../web/support/audio-files.mjs';
import { pollUntil } from './harness/bounded.mjs';
import { forEachEngine } from './harness/engines.mjs';
import { ANALYSIS_WAIT_MS } from './analysis-waits.mjs';

const fixtures = fixtureFolder('agent-tool');
let tone;
let broken;

before(() => {
  tone = fixtures.file('tone.wav');
  toneWav(tone, 48000, 1);
  broken = fixtures.file('broken.wav');
  writeFileSync(broken, 'not audio');
});
after(() => fixtures.remove());

function settled() {
  return import('./app.js').then((app) => app.tracks.length === 2 && app.tracks.every((track) => track.status === 'ready' || track.status === 'error'));
}

// Tempo and key by hand on the selected (decoded) track, with flats shown.
function editByHand() {
  const $ = (id) => document.getElementById(id);
  $('key-flat').click();
  $('bpm').value = '120';
  $('bpm').dispatchEvent(new Event('input', { bubbles: true }));
  $('key').value = 'C# Minor';
  $('key').dispatchEvent(new Event('change', { bubbles: true }));
}

function callTool(input) {
  return Promise.all([import('./app.js'), import('./agent-tool.js')]).then(async ([app, { agentTool }]) => {
    const tool = agentTool(() => app.tracks);
    return {
      registry: 'modelContext' in document,
      answer: await tool.execute(input).then(
        (value) => ({ value }),
        (error) => ({ error: error.message }),
      ),
      starts: app.tracks.map((track) => track.start),
      statuses: app.tracks.map((track) => track.status),
      shownKey: document.getElementById('key').selectedOptions[0].textContent,
    };
  });
}

forEachEngine('the agent tool reports the live session with sharps and refuses parameters', async (page) => {
  await page.goto('index.html');
  await page.setInputFiles('#files', [tone, broken]);
  await pollUntil(() => page.evaluate(settled), { timeoutMs: ANALYSIS_WAIT_MS, intervalMs: 250, what: 'both tracks prepared' });
  await page.evaluate(editByHand);

  const { registry, answer, starts, statuses, shownKey } = await page.evaluate(callTool, {});
  assert.equal(registry, false, 'no engine here offers a tool registry');
  assert.equal(shownKey, 'Db Minor');
  assert.ok(Number.isInteger(starts[0]) && starts[0] > 0, `Sample 0 found after the leading silence: ${starts[0]}`);
  assert.deepEqual(answer, {
    value: {
      tracks: [
        { name: 'tone.wav', status: statuses[0], bpm: 120, key: 'C# Minor', startSample: starts[0], sampleRate: 48000, ready: true },
        { name: 'broken.wav', status: 'error', bpm: 0, key: '', startSample: 0, ready: false },
      ],
    },
  });
  assert.deepEqual((await page.evaluate(callTool, { track: 0 })).answer, { error: NO_PARAMETERS_MESSAGE });
});
