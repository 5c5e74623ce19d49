// The editor's desktop layout and gestures in each engine: the threshold row with its
// re-detection, the retired manual controls, wheel zoom and pan over the waveform, and
// Space to play.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { after, before } from 'node:test';
import { fixtureFolder } from '../web/support/audio-files.mjs';
import { pollUntil } from './harness/bounded.mjs';
import { forEachEngine } from './harness/engines.mjs';
import { musicFile, selectedTrackSettled } from './editor-fixtures.mjs';
import { ANALYSIS_WAIT_MS } from './analysis-waits.mjs';

const fixtures = fixtureFolder('desktop-editor');
const files = {};
const RATE = 44100;

before(() => {
  files.music = musicFile(fixtures.file('music.wav'));
  // One second of silence, half a second of a quiet tone (about −54 dBFS), half a second of
  // silence, then a loud tone: −60 dB hears the quiet one, −48 dB only the loud one.
  files.quiet = fixtures.file('quiet.wav');
  const tone = (file, seconds, volume, ...pad) =>
    execFileSync('sox', ['-D', '-n', '-r', String(RATE), '-c', '1', '-b', '16', file, 'synth', seconds, 'sine', '440', 'vol', volume, ...pad]);
  tone(`${files.quiet}-soft.wav`, '0.5', '0.002', 'pad', '1', '0.5');
  tone(`${files.quiet}-loud.wav`, '10', '0.5');
  execFileSync('sox', ['-D', `${files.quiet}-soft.wav`, `${files.quiet}-loud.wav`, files.quiet]);
  files.silent = fixtures.file('silent.wav');
  execFileSync('sox', ['-D', '-n', '-r', String(RATE), '-c', '1', '-b', '16', files.silent, 'trim', '0', '2']);
});
after(() => fixtures.remove());

function layout() {
  const $ = (id) => document.getElementById(id);
  const shown = (element) => element.offsetParent !== null && getComputedStyle(element).display !== 'none';
  const transport = document.querySelector('.transport');
  const trim = document.querySelector('.trim-controls');
  const buttons = [...document.querySelectorAll('.threshold-segment button')];
  return {
    trimInTransport: trim.parentElement === transport && transport.lastElementChild === trim,
    trimEnd: [...trim.children].filter(shown).map((child) => child.className),
    buttons: buttons.map((button) => [button.textContent, button.dataset.threshold, button.title, button.getAttribute('aria-pressed')]),
    groupLabel: document.querySelector('.threshold-segment').getAttribute('aria-label'),
    apply: [$('auto-trim').textContent, $('auto-trim').title, $('auto-trim').getAttribute('aria-label')],
    statusRow: document.querySelector('.transport-status').parentElement.className,
    rowAfterTransport: transport.nextElementSibling.className,
    hidden: ['sample', 'minus', 'plus', 'loop-toggle', 'loop-4', 'loop-8', 'loop-info', 'threshold'].filter((id) => !shown($(id))),
    hint: document.querySelector('.hint').textContent,
    waveLabel: $('wave').getAttribute('aria-label'),
    waveCursor: getComputedStyle($('wave')).cursor,
  };
}

function thresholdButtons() {
  const select = document.getElementById('threshold');
  return {
    select: select.value,
    active: [...document.querySelectorAll('.threshold-segment button')].filter((b) => b.classList.contains('active')).map((b) => b.dataset.threshold),
  };
}

function trackState() {
  return import('./app.js').then((app) => {
    const track = app.current();
    return { name: track?.file.name, threshold: track?.threshold, start: track?.start, silent: track?.silent ?? null, bpm: track?.bpm ?? null };
  });
}

function toastText() {
  return document.getElementById('toast').textContent;
}

async function addAndSettle(page, file) {
  await page.setInputFiles('#files', [file]);
  await pollUntil(() => page.evaluate(selectedTrackSettled), { timeoutMs: ANALYSIS_WAIT_MS, intervalMs: 250, what: 'the track prepared' });
}

async function activeThreshold(page, value) {
  await pollUntil(async () => (await page.evaluate(thresholdButtons)).active.join() === value, { timeoutMs: 5_000, what: `${value} dB shown active` });
}

forEachEngine('the transport row ends with the threshold buttons and the apply button; the manual controls are out of view', async (page) => {
  await page.goto('index.html');
  await addAndSettle(page, files.music);
  assert.deepEqual(await page.evaluate(layout), {
    trimInTransport: true,
    trimEnd: ['headroom-label threshold-label', 'headroom-segment threshold-segment', 'secondary threshold-apply'],
    buttons: [
      ['−72 dB', '-72', '−72 dB · empfindlich', 'false'],
      ['−60 dB', '-60', '−60 dB · normal', 'true'],
      ['−48 dB', '-48', '−48 dB · strikt', 'false'],
    ],
    groupLabel: 'Threshold für Sample 0',
    apply: ['check', 'Sample 0 mit diesem Threshold neu analysieren', 'Sample 0 mit diesem Threshold neu analysieren'],
    statusRow: 'sample-zero-row',
    rowAfterTransport: 'sample-zero-row',
    hidden: ['sample', 'minus', 'plus', 'loop-toggle', 'loop-4', 'loop-8', 'loop-info', 'threshold'],
    hint: 'Taktbereich in der Wellenform anklicken, um ihn als Loop vorzuhören.',
    waveLabel: 'Wellenform mit automatisch erkannten Loop-Bereichen. Einen markierten Bereich anklicken, um ihn geloopt vorzuhören.',
    waveCursor: 'default',
  });
  assert.deepEqual(await page.consoleErrors(), []);
});

forEachEngine('a threshold button only chooses; the apply button detects Sample 0 again at that threshold', async (page) => {
  await page.goto('index.html');
  await addAndSettle(page, files.quiet);
  const first = await page.evaluate(trackState);
  assert.equal(first.threshold, -60);
  assert.ok(Math.abs(first.start - RATE) < 100, `Sample 0 at ${first.start} with −60 dB`);
  await activeThreshold(page, '-60');

  await page.click('.threshold-segment [data-threshold="-48"]');
  await activeThreshold(page, '-48');
  assert.deepEqual(await page.evaluate(trackState), { ...first, threshold: -48 });

  await page.click('#auto-trim');
  const moved = await page.evaluate(trackState);
  assert.ok(Math.abs(moved.start - 2 * RATE) < 100, `Sample 0 at ${moved.start} with −48 dB`);
  assert.deepEqual([moved.threshold, moved.silent, moved.bpm], [-48, false, first.bpm]);
  assert.equal(await page.evaluate(toastText), 'Startpunkt neu erkannt und als Sample 0 gesetzt.');

  // Back at −72 dB the quiet tone counts again.
  await page.click('.threshold-segment [data-threshold="-72"]');
  await page.click('#auto-trim');
  assert.ok(Math.abs((await page.evaluate(trackState)).start - RATE) < 100);
  assert.deepEqual(await page.consoleErrors(), []);
});

function previewState() {
  const state = window.__brvLoopPreview.getState();
  return import('./app.js').then((app) => ({
    playing: state.playing,
    previewActive: state.previewActive,
    loop: app.current().loopEnabled,
    start: state.start,
    loopStart: state.loopStart,
    loopEnd: state.loopEnd,
  }));
}

async function previewPlaying(page) {
  await page.click('#loop-wave-overlay');
  return pollUntil(async () => {
    const state = await page.evaluate(previewState);
    return state.playing && state.previewActive && state;
  }, { timeoutMs: 10_000, what: 'a segment preview playing' });
}

forEachEngine('during a segment preview a re-detection stops it and moves the loop with Sample 0; Space ends a preview', async (page) => {
  await page.goto('index.html');
  await addAndSettle(page, files.quiet);
  // 240 BPM: a beat is 11,025 samples, a 4-bar segment 4 s.
  await page.evaluate(() => {
    const bpm = document.getElementById('bpm');
    bpm.value = '240';
    bpm.dispatchEvent(new Event('input', { bubbles: true }));
  });
  const beat = RATE / 4;
  const before = await previewPlaying(page);
  assert.equal((before.loopStart - before.start) % (16 * beat), 0);

  await page.click('.threshold-segment [data-threshold="-48"]');
  await page.click('#auto-trim');
  const after = await page.evaluate(previewState);
  assert.deepEqual([after.playing, after.loop], [false, true]);
  assert.ok(Math.abs(after.start - 2 * RATE) < 100, `Sample 0 at ${after.start}`);
  // The loop keeps its 16 beats on the grid of the new Sample 0.
  assert.equal(after.loopEnd - after.loopStart, 16 * beat);
  assert.ok(Math.abs(((after.loopStart - after.start) / beat) % 1) < 1e-6, `loop start ${after.loopStart - after.start} samples after Sample 0`);

  await previewPlaying(page);
  await page.evaluate(() => document.activeElement?.blur());
  await page.press('Space');
  const ended = await pollUntil(async () => {
    const state = await page.evaluate(previewState);
    return !state.playing && state;
  }, { timeoutMs: 10_000, what: 'the preview ended by Space' });
  assert.deepEqual([ended.previewActive, ended.loop], [false, false]);
  assert.deepEqual(await page.consoleErrors(), []);
});

forEachEngine('the buttons follow the selected track; a re-detection without onset goes back to the first sample', async (page) => {
  await page.goto('index.html');
  await addAndSettle(page, files.music);
  await page.click('.threshold-segment [data-threshold="-72"]');
  await activeThreshold(page, '-72');
  await page.setInputFiles('#files', [files.silent]);
  await pollUntil(
    () => page.evaluate(() => import('./app.js').then((app) => app.tracks[1]?.status === 'error')),
    { timeoutMs: ANALYSIS_WAIT_MS, intervalMs: 250, what: 'the silent track failed its analysis' },
  );
  await page.click('#tracks .track-row:nth-child(2) .track');
  assert.equal((await page.evaluate(trackState)).name, 'silent.wav');
  await activeThreshold(page, '-60');
  await page.click('#auto-trim');
  assert.deepEqual(await page.evaluate(trackState), { name: 'silent.wav', threshold: -60, start: 0, silent: true, bpm: 0 });
  assert.equal(await page.evaluate(toastText), 'Kein stabiler Anfang erkannt. Passe die Stille-Schwelle an und analysiere Sample 0 erneut.');

  await page.click('#tracks .track-row:first-child .track');
  assert.equal((await page.evaluate(trackState)).name, 'music.wav');
  await activeThreshold(page, '-72');
  assert.deepEqual(await page.consoleErrors(), []);
});

// Wheel steps as the overlay hands them on: events on the waveform itself.
function wheelOnWave(steps) {
  const wave = document.getElementById('wave');
  const slider = document.getElementById('wave-zoom');
  const pans = [];
  wave.addEventListener('brv-wave-pan', (event) => pans.push([event.detail.direction, event.detail.amount, event.bubbles]));
  const results = steps.map(({ start, ...init }) => {
    slider.value = String(start);
    const event = new WheelEvent('wheel', { cancelable: true, ...init });
    wave.dispatchEvent(event);
    return [slider.value, event.defaultPrevented];
  });
  return { results, pans };
}

forEachEngine('Ctrl- or Meta-wheel zooms by the step, Shift-wheel announces a pan, a plain wheel is left alone', async (page) => {
  await page.goto('index.html');
  await addAndSettle(page, files.music);
  const { results, pans } = await page.evaluate(wheelOnWave, [
    { start: 0, deltaY: -100, ctrlKey: true },
    { start: 0, deltaY: -300, ctrlKey: true },
    { start: 50, deltaY: 10, metaKey: true },
    { start: 0, deltaY: 100, ctrlKey: true },
    { start: 0, deltaX: -100, deltaY: 0, ctrlKey: true, shiftKey: true },
    { start: 20, deltaY: 100, shiftKey: true },
    { start: 20, deltaY: 20, shiftKey: true },
    { start: 20, deltaY: -50, shiftKey: true },
    { start: 20, deltaY: -100 },
    { start: 20, deltaY: 0, ctrlKey: true },
  ]);
  assert.deepEqual(results, [
    ['6', true],
    ['8', true],
    ['48', true],
    ['0', true],
    ['6', true],
    ['20', true],
    ['20', true],
    ['20', true],
    ['20', false],
    ['20', false],
  ]);
  assert.deepEqual(pans, [
    [1, 0.2, false],
    [1, 0.06, false],
    [-1, 0.1, false],
  ]);
  assert.deepEqual(await page.consoleErrors(), []);
});

function zoomAndPage() {
  return {
    zoom: Number(document.getElementById('wave-zoom').value),
    readout: document.getElementById('wave-zoom-value').textContent,
    innerWidth,
    scale: visualViewport.scale,
    scroll: [scrollX, scrollY],
  };
}

forEachEngine('a real Ctrl-wheel over the waveform zooms the waveform and never the page', async (page) => {
  await page.goto('index.html');
  await addAndSettle(page, files.music);
  const before = await page.evaluate(zoomAndPage);
  assert.equal(before.zoom, 0);
  await page.wheel('#wave', { notches: -3, modifiers: ['Control'] });
  const zoomed = await pollUntil(async () => {
    const state = await page.evaluate(zoomAndPage);
    return state.zoom > 0 && state;
  }, { timeoutMs: 5_000, what: 'the waveform zoomed by the wheel' });
  assert.notEqual(zoomed.readout, '1×');
  assert.deepEqual([zoomed.innerWidth, zoomed.scale, zoomed.scroll], [before.innerWidth, 1, before.scroll]);
  const trackZoom = await page.evaluate(() => import('./app.js').then((app) => app.current().waveZoom));
  assert.equal(trackZoom, zoomed.zoom);

  // Towards the user it zooms out again, still not the page.
  await page.wheel('#wave', { notches: 6, modifiers: ['Control'] });
  await pollUntil(async () => (await page.evaluate(zoomAndPage)).zoom === 0, { timeoutMs: 5_000, what: 'the waveform zoomed out' });
  const after = await page.evaluate(zoomAndPage);
  assert.deepEqual([after.innerWidth, after.scale], [before.innerWidth, 1]);
  assert.deepEqual(await page.consoleErrors(), []);
});

// Whether the page took each Space press: the window hears it after the document.
function recordSpaces() {
  window.__spaces = [];
  window.addEventListener('keydown', (event) => event.code === 'Space' && window.__spaces.push(event.defaultPrevented));
}

function playState() {
  return import('./app.js').then((app) => ({
    label: document.getElementById('play').getAttribute('aria-label'),
    playing: document.getElementById('play').textContent.trim(),
    bpm: document.getElementById('bpm').value,
    focus: document.activeElement?.id ?? '',
    tracks: app.tracks.length,
    spaces: window.__spaces,
  }));
}

async function playing(page, expected) {
  await pollUntil(async () => ((await page.evaluate(playState)).playing === 'stop') === expected, { timeoutMs: 10_000, what: expected ? 'playback started' : 'playback stopped' });
}

forEachEngine('Space plays and stops with nothing focused, types in the tempo field, and does nothing without a track', async (page) => {
  await page.goto('index.html');
  await page.evaluate(recordSpaces);
  await page.evaluate(() => document.activeElement?.blur());
  await page.press('Space');
  let state = await page.evaluate(playState);
  assert.deepEqual([state.tracks, state.playing, state.spaces], [0, 'play_arrow', [false]]);

  await addAndSettle(page, files.music);
  await page.evaluate(() => document.activeElement?.blur());
  await page.press('Space');
  await playing(page, true);
  await page.press('Space');
  await playing(page, false);

  // In the tempo field Space belongs to the field: no playback starts.
  await page.evaluate(() => document.getElementById('bpm').focus());
  const tempo = (await page.evaluate(playState)).bpm;
  await page.press('Space');
  state = await page.evaluate(playState);
  assert.deepEqual([state.focus, state.playing, state.bpm, state.spaces], ['bpm', 'play_arrow', tempo, [false, true, true, false]]);
  assert.deepEqual(await page.consoleErrors(), []);
});

// A touchpad pinch over the waveform as the test build lets the page start one: the host
// puts each step into GDK's queue like the touchpad's own events.
function pinchOverWave(phase, scale) {
  const box = document.getElementById('wave').getBoundingClientRect();
  const at = `${Math.round(box.left + box.width / 2)} ${Math.round(box.top + box.height / 2)}`;
  window.webkit.messageHandlers.brvTestPinch.postMessage(`${phase} ${Math.round(scale * 1000)} ${at}`);
}

forEachEngine(
  'a touchpad pinch over the waveform zooms the waveform; the page keeps its scale',
  async (page) => {
    await page.goto('index.html');
    await addAndSettle(page, files.music);
    const before = await page.evaluate(zoomAndPage);
    for (const [phase, scale] of [[0, 1], [1, 1.2], [1, 1.5], [1, 2], [2, 2]]) await page.evaluate(pinchOverWave, phase, scale);
    const zoomed = await pollUntil(async () => {
      const state = await page.evaluate(zoomAndPage);
      return state.zoom >= 6 && state;
    }, { timeoutMs: 5_000, what: 'the waveform zoomed by the pinch' });
    // Three steps of ln 1.2, ln 1.25 and ln 1.33 give 2 units each.
    assert.equal(zoomed.zoom, 6);
    assert.deepEqual([zoomed.innerWidth, zoomed.scale, zoomed.scroll], [before.innerWidth, 1, before.scroll]);

    for (const [phase, scale] of [[0, 1], [1, 0.5], [2, 0.5]]) await page.evaluate(pinchOverWave, phase, scale);
    await pollUntil(async () => (await page.evaluate(zoomAndPage)).zoom === 2, { timeoutMs: 5_000, what: 'the waveform zoomed out by the pinch' });
    assert.equal((await page.evaluate(zoomAndPage)).scale, 1);
    assert.deepEqual(await page.consoleErrors(), []);
  },
  { engines: ['host'] },
);
