// The editor in each engine: its states from empty to ready and failed, the technical and
// export lines, zoom and height at their limits with their resets, and the waveform canvas.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import path from 'node:path';
import { after, before } from 'node:test';
import { fixtureFolder } from '../web/support/audio-files.mjs';
import { pollUntil } from './harness/bounded.mjs';
import { forEachEngine } from './harness/engines.mjs';
import { resultsDir } from './harness/locations.mjs';
import { musicFile, selectedTrackSettled } from './editor-fixtures.mjs';
import { ANALYSIS_WAIT_MS } from './analysis-waits.mjs';

const fixtures = fixtureFolder('editor');
const files = {};

before(() => {
  files.music = musicFile(fixtures.file('music.wav'));
  files.silent = fixtures.file('silent.wav');
  execFileSync('sox', ['-D', '-n', '-r', '48000', '-c', '1', '-b', '16', files.silent, 'trim', '0', '2']);
  files.empty = fixtures.file('empty.wav');
  execFileSync('sox', ['-D', '-n', '-r', '44100', '-c', '1', '-b', '16', files.empty, 'trim', '0', '0']);
  files.broken = fixtures.file('broken.mp3');
  execFileSync('sh', ['-c', `head -c 4096 /dev/urandom > '${files.broken}'`]);
});
after(() => fixtures.remove());

// What the editor shows, as the user sees it.
function editorState() {
  const $ = (id) => document.getElementById(id);
  const disabled = {};
  for (const id of ['bpm', 'key', 'half', 'double', 'reanalyze', 'remove', 'metronome', 'export', 'play']) disabled[id] = $(id).disabled;
  const canvas = $('wave');
  return {
    empty: !$('editor-empty').hidden,
    content: !$('editor-content').hidden,
    name: $('track-name').textContent,
    meta: $('track-meta').textContent,
    trim: $('trim-info').textContent,
    filename: $('filename').textContent,
    reanalyze: $('reanalyze-label').textContent,
    busy: $('reanalyze').getAttribute('aria-busy'),
    disabled,
    zoom: [$('wave-zoom').value, $('wave-zoom-value').textContent],
    gain: [$('wave-gain').value, $('wave-gain-value').textContent],
    legend: [$('wave-start').textContent, $('wave-end').textContent],
    backing: [canvas.width, canvas.height],
    screen: [Math.round(canvas.clientWidth * devicePixelRatio), Math.round(canvas.clientHeight * devicePixelRatio)],
    sliderLength: document.documentElement.style.getPropertyValue('--wave-slider-length'),
  };
}

// What the analysis found for the selected track, with the failures it recorded.
function analysisOfSelected() {
  return import('./app.js').then(({ current }) => {
    const { bpm, key, result } = current();
    return { bpm, key, tempoErrors: result?.tempoErrors, tonalErrors: result?.tonalErrors };
  });
}

function trackOf(name) {
  return import('./app.js').then((app) => {
    const track = app.tracks.find((entry) => entry.file.name === name);
    return track && { status: track.status, start: track.start ?? null, rate: track.buffer?.sampleRate ?? null, selected: app.current() === track };
  });
}

// Replaces the analysis worker by one that never answers, so that a track stays analysing.
function stallAnalysis() {
  const PageWorker = window.Worker;
  const silent = URL.createObjectURL(new Blob(['onmessage = () => {};'], { type: 'text/javascript' }));
  window.Worker = class extends PageWorker {
    constructor(address, options) {
      super(String(address).startsWith('analyze-worker.js?') ? silent : address, options);
    }
  };
}

// Makes every file read wait for good, so that a track stays decoding.
function stallReading() {
  Blob.prototype.arrayBuffer = () => new Promise(() => {});
}

function input(id, value, type = 'input') {
  const element = document.getElementById(id);
  element.value = value;
  element.dispatchEvent(new Event(type, { bubbles: true }));
}

function mixer() {
  const $ = (id) => document.getElementById(id);
  return {
    hidden: $('transport-mix').hidden,
    audio: [$('audio-volume').value, $('audio-volume-value').textContent],
    metronome: [$('metronome-volume').value, $('metronome-volume-value').textContent],
  };
}

function doubleClick(selector) {
  document.querySelector(selector).dispatchEvent(new MouseEvent('dblclick', { bubbles: true }));
}

function trimLineReads(page, text) {
  return pollUntil(async () => (await page.evaluate(editorState)).trim === text, { timeoutMs: 5000, what: `the Sample 0 line "${text}"` });
}

forEachEngine('the editor is empty without a decoded track, also while one decodes', async (page) => {
  await page.goto('index.html');
  let state = await page.evaluate(editorState);
  assert.deepEqual([state.empty, state.content], [true, false]);
  await page.evaluate(stallReading);
  await page.setInputFiles('#files', [files.music]);
  await pollUntil(async () => (await page.evaluate(trackOf, 'music.wav'))?.status === 'decoding', { timeoutMs: 30_000, what: 'the track decoding' });
  // Selecting the decoding track still shows the empty editor.
  await page.click('#tracks .track');
  assert.equal((await page.evaluate(trackOf, 'music.wav')).selected, true);
  state = await page.evaluate(editorState);
  assert.deepEqual([state.empty, state.content], [true, false]);
  assert.deepEqual(await page.consoleErrors(), []);
});

forEachEngine('an analysing track shows its audio with the busy controls disabled', async (page) => {
  await page.goto('index.html');
  await page.evaluate(stallAnalysis);
  await page.setInputFiles('#files', [files.music]);
  await pollUntil(async () => (await page.evaluate(trackOf, 'music.wav'))?.status === 'analyzing', { timeoutMs: 60_000, what: 'the track analysing' });
  const state = await page.evaluate(editorState);
  assert.deepEqual([state.empty, state.content], [false, true]);
  assert.equal(state.name, 'music');
  assert.equal(state.meta, '0:09 · 44.1 kHz · Stereo · WAV');
  assert.equal(state.reanalyze, 'Analyse läuft …');
  assert.equal(state.busy, 'true');
  assert.deepEqual(state.disabled, { bpm: true, key: true, half: true, double: true, reanalyze: true, remove: true, metronome: true, export: true, play: false });
  assert.equal(state.filename, 'BPM und Tonart für den Export festlegen');
  assert.deepEqual(state.legend, ['0.000 s', '9.000 s']);
  assert.deepEqual(state.backing, state.screen);
  assert.deepEqual(await page.consoleErrors(), []);
});

forEachEngine('a ready track: technical line, Sample 0 line, export name after the edits, zoom and height at their limits', async (page) => {
  await page.goto('index.html');
  await page.setInputFiles('#files', [files.music]);
  await pollUntil(() => page.evaluate(selectedTrackSettled), { timeoutMs: ANALYSIS_WAIT_MS, intervalMs: 250, what: 'the track prepared' });
  const track = await page.evaluate(trackOf, 'music.wav');
  assert.equal(track.status, 'ready');
  // The music's own tempo and key, checked before the controls that need them (without a
  // usable tempo the metronome and the export stay disabled): a failure here names what the
  // analysis recorded as failed and what the page logged.
  const consoleErrors = await page.consoleErrors();
  assert.deepEqual(await page.evaluate(analysisOfSelected), { bpm: 120, key: 'A Major', tempoErrors: [], tonalErrors: [] }, `console errors: ${JSON.stringify(consoleErrors)}`);
  // The music starts after one second of silence.
  assert.ok(Math.abs(track.start - 44100) < 441, `Sample 0 at ${track.start}`);
  let state = await page.evaluate(editorState);
  assert.equal(state.meta, '0:09 · 44.1 kHz · Stereo · WAV');
  // The loop preview layer writes the Sample 0 line at its next refresh.
  await trimLineReads(page, `Sample 0 automatisch · ${((track.start / 44100) * 1000).toFixed(2)} ms entfernt`);
  assert.equal(state.reanalyze, 'Erneut analysieren');
  assert.deepEqual(state.disabled, { bpm: false, key: false, half: false, double: false, reanalyze: false, remove: false, metronome: false, export: false, play: false });
  assert.deepEqual([state.zoom, state.gain, state.legend], [['0', '1×'], ['1', '1×'], ['0.000 s', '9.000 s']]);
  assert.match(state.sliderLength, /^\d+(\.\d+)?px$/);
  await page.screenshot(path.join(resultsDir, `editor-ready-${page.engine}.png`));

  await page.evaluate(input, 'bpm', '120');
  await page.evaluate(input, 'key', 'A Major', 'change');
  assert.equal((await page.evaluate(editorState)).filename, 'music_A-Major_120BPM.wav');
  await page.evaluate(input, 'bpm', '');
  state = await page.evaluate(editorState);
  assert.equal(state.filename, 'BPM und Tonart für den Export festlegen');
  assert.deepEqual([state.disabled.export, state.disabled.metronome], [true, true]);

  // Zoom 100 shows 20 ms around Sample 0 (35 % of it before); beyond the limits the
  // slider holds at them; a double-click returns to the whole track.
  await page.evaluate(input, 'wave-zoom', '100');
  state = await page.evaluate(editorState);
  const a = Math.round(track.start - 0.35 * 882);
  assert.deepEqual(state.zoom, ['100', '450×']);
  assert.deepEqual(state.legend, [`${(a / 44100).toFixed(3)} s`, `${((a + 882) / 44100).toFixed(3)} s`]);
  await page.evaluate(input, 'wave-gain', '32');
  assert.deepEqual((await page.evaluate(editorState)).gain, ['32', '32×']);
  await page.evaluate(doubleClick, '.wave-zoom-control');
  await page.evaluate(doubleClick, '.wave-gain-control');
  state = await page.evaluate(editorState);
  assert.deepEqual([state.zoom, state.gain, state.legend], [['0', '1×'], ['1', '1×'], ['0.000 s', '9.000 s']]);

  // The mixer stays hidden with the metronome off; its sliders and resets still hold.
  await page.evaluate(input, 'audio-volume', '0');
  await page.evaluate(input, 'metronome-volume', '15');
  assert.deepEqual(await page.evaluate(mixer), { hidden: true, audio: ['0', '0%'], metronome: ['15', '15%'] });
  await page.evaluate(doubleClick, 'label[for="audio-volume"]');
  await page.evaluate(doubleClick, 'label[for="metronome-volume"]');
  assert.deepEqual(await page.evaluate(mixer), { hidden: true, audio: ['40', '40%'], metronome: ['60', '60%'] });
  assert.deepEqual(await page.consoleErrors(), []);
});

forEachEngine('failed tracks: before decoding the editor stays empty; a silent one shows its audio, ready for manual values', async (page) => {
  await page.goto('index.html');
  await page.setInputFiles('#files', [files.broken, files.empty, files.silent]);
  await pollUntil(
    () => page.evaluate(() => import('./app.js').then((app) => app.tracks.length === 3 && app.tracks.every((track) => track.status === 'error'))),
    { timeoutMs: 60_000, what: 'all three tracks failed' },
  );
  const silent = await page.evaluate(trackOf, 'silent.wav');
  assert.equal(silent.selected, true);
  let state = await page.evaluate(editorState);
  assert.deepEqual([state.empty, state.content], [false, true]);
  assert.equal(state.meta, '0:02 · 48.0 kHz · Mono · WAV');
  await trimLineReads(page, 'Sample 0 automatisch · 0.00 ms entfernt');
  assert.equal(state.reanalyze, 'Erneut analysieren');
  assert.deepEqual(state.disabled, { bpm: false, key: false, half: false, double: false, reanalyze: false, remove: false, metronome: true, export: true, play: false });
  await page.evaluate(input, 'wave-zoom', '100');
  await page.evaluate(input, 'wave-gain', '32');
  assert.deepEqual((await page.evaluate(editorState)).legend, ['0.000 s', '0.020 s']);

  // The tracks that failed before decoding show the empty editor.
  for (const name of ['broken.mp3', 'empty.wav']) {
    await page.evaluate((file) => [...document.querySelectorAll('#tracks .track')].find((row) => row.textContent.includes(file)).click(), name);
    state = await page.evaluate(editorState);
    assert.deepEqual([name, state.empty, state.content], [name, true, false]);
  }
  assert.deepEqual(await page.consoleErrors(), []);
});
