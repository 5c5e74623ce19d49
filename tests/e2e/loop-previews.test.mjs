// Loop previews, the metronome and the key details in each engine: a click on a bar segment
// loops it and marks it, a second click stops it; the metronome switch; the overlay over the waveform (screenshots
// to look at); the length readout; the key details of a ready track; a re-analysis of a
// track whose loop is on; and, rendered offline in Chromium, every click of the metronome on
// the Sample 0 grid of the track it plays with. The analyses are stand-ins with a fixed
// result; decoding, Sample 0 and everything after the analysis are the page's own.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import path from 'node:path';
import { after, before } from 'node:test';
import { fixtureFolder } from '../web/support/audio-files.mjs';
import { allReady, answerAnalyses } from './analysis-stand-ins.mjs';
import { pollUntil } from './harness/bounded.mjs';
import { forEachEngine } from './harness/engines.mjs';
import { resultsDir } from './harness/locations.mjs';

const fixtures = fixtureFolder('loop-previews');
const READY_MS = 60_000;
const RESULT = {
  bpm: 120,
  key: 'A Minor',
  essentiaKey: 'A Minor',
  alternatives: ['C Major', 'E Minor', 'D Minor'],
  tuningVariable: true,
  tuningErrors: ['Abschnitt 2'],
  tuningFrequency: 431.35,
  keyStrength: 0.7,
  keyAgreement: 0.8,
  keyMargin: 0.5,
  tempoConsensus: true,
  tempoConfidence: 3,
  spread: 0.4,
  percivalBpm: 120,
};
let music;
let noise;

// No dither: the silence stays digital silence.
const sox = (...args) => execFileSync('sox', ['-D', ...args], { stdio: ['ignore', 'ignore', 'pipe'] });

before(() => {
  // One second of silence, then 21 s of a chord: 10 whole bars at 120 BPM, two 4-bar segments.
  music = fixtures.file('music.wav');
  sox('-n', '-r', '44100', '-c', '2', music, 'synth', '21', 'sine', '220', 'sine', '277.18', 'vol', '0.4', 'pad', '1');
  // One second of silence, then 7 s of noise whose right channel is the left one inverted:
  // the sum of the two output channels holds the clicks alone, their difference the track.
  const mono = fixtures.file('noise-mono.wav');
  sox('-R', '-n', '-r', '44100', '-c', '1', mono, 'synth', '7', 'whitenoise', 'vol', '0.3');
  noise = fixtures.file('noise.wav');
  sox(mono, noise, 'remix', '1', '1v-1', 'pad', '1');
});
after(() => fixtures.remove());

async function readyTrack(page, file, results = [RESULT]) {
  await page.goto('index.html');
  await page.evaluate(answerAnalyses, results);
  await page.setInputFiles('#files', [file]);
  await pollUntil(() => page.evaluate(allReady, 1), { timeoutMs: READY_MS, what: 'the track ready' });
}

// The overlay and the readout follow the track within their 250 ms refresh; both are drawn
// in the same run.
function segmentsDrawn(page) {
  return pollUntil(() => page.evaluate(() => !document.getElementById('length-info').hidden), { timeoutMs: 5000, what: 'the segments drawn' });
}

// Page function: the preview state, and the overlay's alpha at its centre (the fill of the
// segment there: .20 while active, at most .12 otherwise).
function previewSeen() {
  const state = window.__brvLoopPreview.getState();
  const overlay = document.getElementById('loop-wave-overlay');
  const [, , , alpha] = overlay.getContext('2d').getImageData(Math.floor(overlay.width / 2), Math.floor(overlay.height / 3), 1, 1).data;
  return { playing: state.playing, previewActive: state.previewActive, loopStart: state.loopStart, loopEnd: state.loopEnd, start: state.start, alpha };
}

forEachEngine('a click on a bar segment loops and marks it; a second click stops it and clears the loop', async (page) => {
  await readyTrack(page, music);
  // About 10.5 bars from Sample 0.
  await segmentsDrawn(page);
  const shown = await page.evaluate(() => ({
    length: document.getElementById('length-info').textContent,
    trim: document.getElementById('trim-info').textContent,
  }));
  assert.match(shown.length, /^10\.\d+ Bars · 4[12](\.\d)? Beats$/);
  assert.match(shown.trim, /^Sample 0 automatisch · \d+\.\d\d ms entfernt$/);
  await page.screenshot(path.join(resultsDir, `loop-previews-overlay-${page.engine}.png`));

  // The centre of the overlay lies in bars 5–8 (11 s of 22).
  await page.click('#loop-wave-overlay');
  const playing = await pollUntil(async () => {
    const seen = await page.evaluate(previewSeen);
    return seen.playing && seen.alpha > 45 && seen;
  }, { timeoutMs: 10_000, what: 'the segment looping and marked' });
  assert.deepEqual([playing.previewActive, playing.loopStart - playing.start, playing.loopEnd - playing.start], [true, 4 * 88200, 8 * 88200]);
  assert.equal(await page.evaluate(() => document.getElementById('play').getAttribute('aria-label')), 'Wiedergabe stoppen');
  await page.screenshot(path.join(resultsDir, `loop-previews-active-${page.engine}.png`));

  await page.click('#loop-wave-overlay');
  const stopped = await pollUntil(async () => {
    const seen = await page.evaluate(previewSeen);
    return !seen.playing && seen;
  }, { timeoutMs: 10_000, what: 'the preview stopped' });
  assert.deepEqual([stopped.previewActive, stopped.loopStart, stopped.loopEnd], [false, 0, 0]);
  assert.ok(stopped.alpha < 40, `the segment is no longer marked (alpha ${stopped.alpha})`);

  // The play button ends a preview: it clears the loop and stops the sound; pressed again it
  // plays from Sample 0.
  await page.click('#loop-wave-overlay');
  await pollUntil(async () => (await page.evaluate(previewSeen)).playing, { timeoutMs: 10_000, what: 'the segment looping again' });
  await page.click('#play');
  const ended = await page.evaluate(previewSeen);
  assert.deepEqual([ended.playing, ended.previewActive, ended.loopStart, ended.loopEnd], [false, false, 0, 0]);
  await page.click('#play');
  await pollUntil(async () => (await page.evaluate(previewSeen)).playing, { timeoutMs: 10_000, what: 'playback from Sample 0' });
  const plain = await page.evaluate(() => import('./app.js').then(({ current }) => current().loopEnabled));
  assert.equal(plain, false);
  await page.click('#play');

  // The metronome switch: pressed with the mixer shown, then off again.
  const metronome = () => ({
    pressed: document.getElementById('metronome').getAttribute('aria-pressed'),
    mixerShown: !document.getElementById('transport-mix').hidden,
  });
  await page.click('#metronome');
  assert.deepEqual(await page.evaluate(metronome), { pressed: 'true', mixerShown: true });
  await page.click('#metronome');
  assert.deepEqual(await page.evaluate(metronome), { pressed: 'false', mixerShown: false });
  assert.deepEqual(await page.consoleErrors(), []);
});

// Page function: whether the key details panel is open, as the panel and its button say,
// and whether the button shows.
function keyMoreSeen() {
  const info = document.getElementById('key-info');
  return { open: !document.getElementById('key-more').hidden, expanded: info.getAttribute('aria-expanded'), button: !info.hidden };
}

const OPEN = { open: true, expanded: 'true', button: true };
const CLOSED = { open: false, expanded: 'false', button: true };

forEachEngine('the key details of a ready track: next keys, harmonic keys, notes and tuning, opened by the info button', async (page) => {
  // The re-analysis at the end is held, so that the track stays busy.
  await readyTrack(page, music, [RESULT, null]);
  await page.click('#key-info');
  const details = await page.evaluate(() => {
    const $ = (id) => document.getElementById(id);
    const chips = (id) => [...$(id).querySelectorAll('.key-chip')].map((chip) => chip.textContent);
    return {
      open: !$('key-more').hidden,
      expanded: $('key-info').getAttribute('aria-expanded'),
      next: chips('key-next'),
      harmonic: chips('key-harmonic'),
      notes: $('key-analysis-details').textContent,
      tuning: $('key-tuning').hidden ? null : $('key-tuning').textContent,
    };
  });
  assert.deepEqual(details, {
    open: true,
    expanded: 'true',
    next: ['C Major', 'E Minor'],
    harmonic: ['C Major', 'E Minor', 'D Minor'],
    notes: 'Stimmungsmessungen streuen · Stimmungsmessung unvollständig',
    tuning: '431 Hz',
  });
  await page.screenshot(path.join(resultsDir, `loop-previews-key-details-${page.engine}.png`));
  // A press inside keeps it open; a second click on the button closes it.
  await page.click('#key-more');
  assert.deepEqual(await page.evaluate(keyMoreSeen), OPEN, 'after a press inside');
  await page.click('#key-info');
  assert.deepEqual(await page.evaluate(keyMoreSeen), CLOSED, 'after a second click on the button');
  // Escape closes it, and with the panel closed changes nothing.
  await page.click('#key-info');
  await page.press('Escape');
  assert.deepEqual(await page.evaluate(keyMoreSeen), CLOSED, 'after Escape');
  await page.press('Escape');
  assert.deepEqual(await page.evaluate(keyMoreSeen), CLOSED, 'after Escape with the panel closed');
  // A press outside closes it.
  await page.click('#key-info');
  await page.click('#track-name');
  assert.deepEqual(await page.evaluate(keyMoreSeen), CLOSED, 'after a press outside');
  // A track that becomes busy offers no details: the re-analysis, started from the
  // keyboard so that no press lands outside, hides the button and closes the panel.
  await page.click('#key-info');
  await page.evaluate(() => document.getElementById('reanalyze').focus());
  await page.press('Enter');
  await pollUntil(() => page.evaluate(() => import('./app.js').then(({ current }) => current().status !== 'ready')), {
    timeoutMs: 5_000,
    what: 'the track busy again',
  });
  assert.deepEqual(await page.evaluate(keyMoreSeen), { open: false, expanded: 'false', button: false }, 'while the track is busy');
  assert.deepEqual(await page.consoleErrors(), []);
});

forEachEngine('a successful re-analysis of a track whose loop is on re-places the loop on the grid of the new tempo', async (page) => {
  await readyTrack(page, music, [RESULT, { ...RESULT, bpm: 100 }]);
  await segmentsDrawn(page);
  await page.click('#loop-wave-overlay');
  await pollUntil(async () => (await page.evaluate(previewSeen)).playing, { timeoutMs: 10_000, what: 'bars 5–8 looping' });
  await page.click('#reanalyze');
  await pollUntil(() => page.evaluate(allReady, 1), { timeoutMs: READY_MS, what: 'the track ready again' });
  const track = await page.evaluate(() =>
    import('./app.js').then(({ current }) => {
      const t = current();
      return { status: t.status, bpm: t.bpm, loopEnabled: t.loopEnabled, from: t.loopStart - t.start, length: t.loopEnd - t.loopStart };
    }),
  );
  // At 100 BPM a beat is 26,460 samples: bar 5's start (352,800 from Sample 0) is nearest beat 13.
  assert.deepEqual(track, { status: 'ready', bpm: 100, loopEnabled: true, from: 13 * 26460, length: 16 * 26460 });
  assert.deepEqual(await page.consoleErrors(), []);
});

// Page function: plays the selected track with the metronome into an offline context, the
// metronome's 40 ms timer run at render suspensions every 40 ms of the audio clock, and
// returns the click onsets found in the sum of the two channels, in frames from the start
// of playback, with the pitch of each click, and the track's alignment in their difference.
async function renderedClicks(seconds, bpm) {
  const app = await import('./app.js');
  const track = app.current();
  const rate = track.buffer.sampleRate;
  const offline = new OfflineAudioContext(2, Math.round(seconds * rate), rate);
  // Rendering starts once playback has been set up; until then the clock stands at 0, and
  // the page's resume has nothing to wait for.
  const resumeRendering = offline.resume.bind(offline);
  offline.resume = () => Promise.resolve();
  window.AudioContext = function OfflineStandIn() {
    return offline;
  };
  const pageSetInterval = window.setInterval;
  // A tempo whose beat is no whole number of frames.
  document.getElementById('bpm').value = String(bpm);
  document.getElementById('bpm').dispatchEvent(new Event('input'));
  const pumps = [];
  window.setInterval = (fn, ms) => (ms === 40 ? pumps.push(fn) : pageSetInterval(fn, ms));
  document.getElementById('metronome').click();
  await app.play();
  window.setInterval = pageSetInterval;
  for (let t = 0.04; t < seconds; t += 0.04) {
    offline.suspend(t).then(() => {
      for (const pump of pumps) pump();
      resumeRendering();
    });
  }
  const rendered = await offline.startRendering();
  const [left, right] = [rendered.getChannelData(0), rendered.getChannelData(1)];
  const clicks = left.map((value, i) => (value + right[i]) / 2);
  const onsets = [];
  for (let i = 1; i < clicks.length; i += 1) {
    const sounding = Math.abs(clicks[i]) > 1e-7;
    const quietBefore = onsets.length === 0 || i - onsets.at(-1).frame > 0.1 * rate;
    if (sounding && quietBefore) {
      // A square wave starts at phase 0, where it is silent: its onset is the frame before.
      // Zero crossings over the next 20 ms tell the pitch: about 96 for 2,400 Hz, 68 for 1,700 Hz.
      let crossings = 0;
      for (let j = i + 1; j < i + 0.02 * rate; j += 1) if (Math.sign(clicks[j]) !== Math.sign(clicks[j - 1])) crossings += 1;
      onsets.push({ frame: i - 1, accent: crossings > 82 });
    }
  }
  // The track from Sample 0: the difference of the channels against the decoded samples.
  const source = track.buffer.getChannelData(0);
  const ratio = (offset) => {
    const values = [];
    for (let n = 2000; n < 2100; n += 1) values.push((left[n] - right[n]) / 2 / source[track.start + offset + n]);
    return Math.max(...values) - Math.min(...values);
  };
  return { onsets, start: track.start, rate, spread: ratio(0), shiftedSpread: ratio(1) };
}

const BPM = 123;

forEachEngine('offline render of track and metronome: every click onset on the Sample 0 grid within one sample, accents on every bar', async (page) => {
  await readyTrack(page, noise);
  const { onsets, spread, shiftedSpread, rate } = await page.evaluate(renderedClicks, 6, BPM);
  const period = (rate * 60) / BPM;
  assert.equal(onsets.length, Math.floor((6 * BPM) / 60) + 1);
  for (const [k, { frame, accent }] of onsets.entries()) {
    // A click starts on the first frame at or after its beat.
    const offset = frame - k * period;
    assert.ok(offset > -1e-6 && offset < 1, `click ${k} starts ${offset} frames after its beat`);
    assert.equal(accent, k % 4 === 0, `click ${k} accented`);
  }
  // The track plays from Sample 0 at frame 0: a steady gain against the decoded samples there,
  // and noise one sample off.
  assert.ok(spread < 0.01, `track gain spread ${spread}`);
  assert.ok(shiftedSpread > 1, `shifted spread ${shiftedSpread}`);
}, { engines: ['chromium'] });
