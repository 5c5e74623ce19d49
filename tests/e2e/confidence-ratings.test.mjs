// The ratings in each engine: status texts, both meters with their levels and titles, the
// key meter rescaled into its tier (also when a raw score equals the width shown before),
// the note line, and a manual key that hides its meter and renames the export. The analyses are stand-ins with
// fixed results; the page's queue, render step and key meter display are its own.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { after, before } from 'node:test';
import { fixtureFolder } from '../web/support/audio-files.mjs';
import { allReady, answerAnalyses } from './analysis-stand-ins.mjs';
import { pollUntil } from './harness/bounded.mjs';
import { forEachEngine } from './harness/engines.mjs';

const fixtures = fixtureFolder('confidence-ratings');
const READY_MS = 60_000;
const files = ['first.wav', 'second.wav'];

// Strength 0.7 × agreement 0.8 gives the raw key score 56, shown as 93 in 85–100; the second
// track's raw score is that same 93, which its tier shows as 99.
const results = [
  { bpm: 120, key: 'D# Minor', keyStrength: 0.7, keyAgreement: 0.8, keyMargin: 0.5, tempoConsensus: true, tempoConfidence: 3, spread: 0.4, percivalBpm: 120 },
  { bpm: 120, key: 'C Major', keyStrength: 0.93, keyAgreement: 1, keyMargin: 0.5, tempoConsensus: false, tempoConfidence: 2.5, spread: 0.5, percivalBpm: 125 },
];

before(() => {
  for (const name of files) {
    execFileSync('sox', ['-R', '-D', '-n', '-r', '44100', '-c', '1', fixtures.file(name), 'synth', '1', 'sine', '440', 'vol', '0.5'], { stdio: ['ignore', 'ignore', 'pipe'] });
  }
});
after(() => fixtures.remove());

// Page function: the cards and the note as shown; with `select`, after clicking that row.
// The key meter display answers in the microtask of its observer, before the next paint.
async function cards(select) {
  const $ = (id) => document.getElementById(id);
  if (select !== null) document.querySelectorAll('#tracks .track')[select].click();
  await Promise.resolve();
  const meter = (id) => {
    const element = $(id);
    if (element.hidden) return null;
    return {
      width: element.firstElementChild.style.width,
      level: element.dataset.level,
      title: element.title,
      label: element.getAttribute('aria-label'),
      now: element.getAttribute('aria-valuenow'),
      text: element.getAttribute('aria-valuetext'),
    };
  };
  return {
    tempoStatus: $('tempo-status').textContent,
    tempoTitle: $('tempo-status').getAttribute('title'),
    keyStatus: $('key-status').textContent,
    tempo: meter('tempo-confidence'),
    key: meter('key-confidence'),
    note: $('analysis-note').textContent,
    filename: $('filename').textContent,
  };
}

forEachEngine('the cards rate tempo and key, and the key meter shows its tier', async (page) => {
  await page.goto('index.html');
  await page.evaluate(answerAnalyses, results);
  await page.setInputFiles('#files', files.map((name) => fixtures.file(name)));
  await pollUntil(() => page.evaluate(allReady, files.length), { timeoutMs: READY_MS, what: 'both tracks ready' });

  const first = await page.evaluate(cards, 0);
  assert.deepEqual(first, {
    tempoStatus: 'Sehr sicher ✓',
    tempoTitle: null,
    keyStatus: 'Sehr sicher ✓',
    tempo: { width: '98%', level: 'high', title: 'Sicherheit 98 %', label: 'Sicherheit der BPM-Erkennung', now: '98', text: null },
    key: { width: '93%', level: 'evidence', title: 'Tonart: Sehr sicher ✓', label: 'Tonart: Sehr sicher ✓', now: '93', text: 'Sehr sicher ✓' },
    note: 'BPM bestätigt',
    filename: 'first_Dsharp-Minor_120BPM.wav',
  });

  const second = await page.evaluate(cards, 1);
  assert.deepEqual(second, {
    tempoStatus: 'Sicher erkannt',
    tempoTitle: 'Zweites Verfahren: 125 BPM',
    keyStatus: 'Sehr sicher ✓',
    tempo: { width: '75%', level: 'high', title: 'Sicherheit 75 %', label: 'Sicherheit der BPM-Erkennung', now: '75', text: null },
    key: { width: '99%', level: 'evidence', title: 'Tonart: Sehr sicher ✓', label: 'Tonart: Sehr sicher ✓', now: '99', text: 'Sehr sicher ✓' },
    note: '',
    filename: 'second_C-Major_120BPM.wav',
  });

  const manual = await page.evaluate(() => {
    const key = document.getElementById('key');
    key.value = 'A Minor';
    key.dispatchEvent(new Event('change'));
    return null;
  });
  assert.equal(manual, null);
  const afterEdit = await page.evaluate(cards, null);
  assert.deepEqual(
    [afterEdit.keyStatus, afterEdit.key, afterEdit.tempo?.width, afterEdit.filename],
    ['Manuell festgelegt', null, '75%', 'second_A-Minor_120BPM.wav'],
  );
  assert.deepEqual(await page.consoleErrors(), []);
});
