// Playback in each engine, through the engine's own audio output (a fake sink where the
// machine has no sound server): the play button's labels, the play head moving on the
// canvas, the end of the track, selection stopping playback, two quick starts giving one
// source, and an audio output that cannot start.
import assert from 'node:assert/strict';
import { after, before } from 'node:test';
import { OUTPUT_SILENT_MESSAGE, PLAYBACK_FAILED_PREFIX } from '../../desktop-dist/playback.js';
import { fixtureFolder } from '../web/support/audio-files.mjs';
import { pollUntil } from './harness/bounded.mjs';
import { forEachEngine } from './harness/engines.mjs';
import { musicFile, selectedTrackSettled } from './editor-fixtures.mjs';
import { ANALYSIS_WAIT_MS } from './analysis-waits.mjs';

const fixtures = fixtureFolder('playback');
let music;
// The track plays eight seconds from Sample 0; its end must have come well within this.
const END_MS = 30_000;

before(() => {
  music = musicFile(fixtures.file('music.wav'));
});
after(() => fixtures.remove());

async function preparedTrack(page) {
  await page.goto('index.html');
  await page.setInputFiles('#files', [music]);
  await pollUntil(() => page.evaluate(selectedTrackSettled), { timeoutMs: ANALYSIS_WAIT_MS, intervalMs: 250, what: 'the track prepared' });
}

function playButton() {
  const button = document.getElementById('play');
  return { icon: button.textContent.trim(), label: button.getAttribute('aria-label'), disabled: button.disabled };
}

const IDLE = { icon: 'play_arrow', label: 'Ab Schnitt abspielen', disabled: false };
const PLAYING = { icon: 'stop', label: 'Wiedergabe stoppen', disabled: false };

function buttonIs(page, expected) {
  return async () => JSON.stringify(await page.evaluate(playButton)) === JSON.stringify(expected);
}

// The play head's x in CSS pixels, read from the canvas: the only white there is (the
// canvas keeps colour and coverage apart, so a line between two pixels is still white).
function playheadX() {
  const canvas = document.getElementById('wave');
  const row = canvas.getContext('2d').getImageData(0, canvas.height - 2, canvas.width, 1).data;
  for (let x = 0; x < canvas.width; x += 1) {
    const [r, g, b, alpha] = row.slice(4 * x, 4 * x + 4);
    if (r > 240 && g > 240 && b > 240 && alpha > 40) return x / devicePixelRatio;
  }
  return null;
}

function sampleZeroX() {
  return import('./app.js').then((app) => {
    const track = app.current();
    return (track.start / track.buffer.length) * document.getElementById('wave').clientWidth;
  });
}

forEachEngine('play shows stop, the play head moves from Sample 0, and play again or the track end stops', async (page) => {
  await preparedTrack(page);
  assert.deepEqual(await page.evaluate(playButton), IDLE);
  assert.equal(await page.evaluate(playheadX), null);
  const cut = await page.evaluate(sampleZeroX);

  await page.click('#play');
  await pollUntil(buttonIs(page, PLAYING), { timeoutMs: 10_000, what: 'the stop face' });
  const first = await pollUntil(() => page.evaluate(playheadX), { timeoutMs: 10_000, what: 'a play head' });
  assert.ok(first >= cut - 2, `the play head at ${first} starts at Sample 0 (${cut})`);
  const later = await pollUntil(async () => {
    const x = await page.evaluate(playheadX);
    return x !== null && x > first + 5 && x;
  }, { timeoutMs: 10_000, what: 'the play head moving' });
  assert.ok(later > first);

  await page.click('#play');
  assert.deepEqual(await page.evaluate(playButton), IDLE);
  assert.equal(await page.evaluate(playheadX), null);

  // Once through to the end, then the button resets by itself.
  await page.click('#play');
  await pollUntil(buttonIs(page, PLAYING), { timeoutMs: 10_000, what: 'the stop face again' });
  await pollUntil(buttonIs(page, IDLE), { timeoutMs: END_MS, intervalMs: 250, what: 'the end of the track' });
  assert.equal(await page.evaluate(playheadX), null);
  assert.deepEqual(await page.evaluate(() => document.getElementById('toast').classList.contains('show')), false);
  assert.deepEqual(await page.consoleErrors(), []);
});

// Counts the buffer sources that start, on every audio context of the page.
function countStarts() {
  window.__brvStarts = 0;
  const start = AudioBufferSourceNode.prototype.start;
  AudioBufferSourceNode.prototype.start = function (...args) {
    window.__brvStarts += 1;
    return start.apply(this, args);
  };
}

forEachEngine('selecting the track stops playback; two starts in a row give one source', async (page) => {
  await preparedTrack(page);
  await page.evaluate(countStarts);
  await page.click('#play');
  await pollUntil(buttonIs(page, PLAYING), { timeoutMs: 10_000, what: 'the stop face' });
  await page.click('#tracks .track');
  assert.deepEqual(await page.evaluate(playButton), IDLE);

  // The context runs now; both requests wait for its resume, and only the later starts.
  const starts = await page.evaluate(() =>
    import('./app.js').then(async (app) => {
      window.__brvStarts = 0;
      await Promise.all([app.play(), app.play()]);
      return window.__brvStarts;
    }),
  );
  assert.equal(starts, 1);
  assert.deepEqual(await page.evaluate(playButton), PLAYING);
  await page.click('#play');
  assert.deepEqual(await page.evaluate(playButton), IDLE);
  assert.deepEqual(await page.consoleErrors(), []);
});

// Audio contexts that cannot start: one that cannot be made, one whose resume never ends.
function brokenAudio(kind) {
  const PageAudioContext = (window.__brvAudioContext ??= window.AudioContext);
  window.AudioContext =
    kind === 'missing'
      ? class {
          constructor() {
            throw new Error('Keine Audioausgabe im Test.');
          }
        }
      : class extends PageAudioContext {
          resume() {
            return new Promise(() => {});
          }
        };
}

function toastText() {
  const toast = document.getElementById('toast');
  return toast.classList.contains('show') ? toast.textContent : null;
}

forEachEngine('playback that cannot start shows its toast and leaves the play button usable', async (page) => {
  await preparedTrack(page);
  for (const [kind, message] of [
    ['missing', 'Keine Audioausgabe im Test.'],
    ['stalled', OUTPUT_SILENT_MESSAGE],
  ]) {
    await page.evaluate(brokenAudio, kind);
    await page.click('#play');
    const text = await pollUntil(() => page.evaluate(toastText), { timeoutMs: 15_000, what: `the toast for ${kind}` });
    assert.equal(text, `${PLAYBACK_FAILED_PREFIX}${message}`);
    assert.deepEqual(await page.evaluate(playButton), IDLE);
    await page.evaluate(() => document.getElementById('toast').classList.remove('show'));
  }
  // Clicked again, it tries again and answers again.
  await page.click('#play');
  assert.equal(
    await pollUntil(() => page.evaluate(toastText), { timeoutMs: 15_000, what: 'the toast again' }),
    `${PLAYBACK_FAILED_PREFIX}${OUTPUT_SILENT_MESSAGE}`,
  );
  assert.deepEqual(await page.consoleErrors(), []);
});
