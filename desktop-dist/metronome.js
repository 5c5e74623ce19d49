// The metronome: clicks on the beats of the Sample 0 grid, scheduled a little ahead on the
// audio clock by a 40 ms timer, the first beat of every bar higher and louder. Linear for
// playback from Sample 0; looped for a loop, where one pass's beats are computed once and
// every pass is placed from the start of playback, so no error builds up over passes.
//
// `page` carries what the metronome needs: enabled(), timing() ({ context, playing,
// playStart, playOffset }: the playback's audio context or null, whether something plays,
// and where and when its source started), clickOutput() (applies the mixer and returns the
// clicks' gain node), and setInterval/clearInterval.
import { BEATS_PER_BAR } from './audio.js';
import { beatAnchor, loopValid } from './loop-placement.js';
import { tempoUsable } from './session.js';

export const PUMP_MS = 40;
export const LOOK_AHEAD = 0.12;
// A click more than this far in the past is skipped, not played late.
export const LATE_LIMIT = 0.02;
export const MAX_SKIPS = 10000;
export const MAX_CLICKS = 128;
export const MAX_LOOP_EVENTS = 4096;

export const ACCENT_HZ = 2400;
export const BEAT_HZ = 1700;
const SILENT_GAIN = 0.0001;
const ACCENT_PEAK = 0.78;
const BEAT_PEAK = 0.52;
const ATTACK = 0.0015;
const DECAY_END = 0.065;
const CLICK_LENGTH = 0.07;

export function accented(k) {
  return k % BEATS_PER_BAR === 0;
}

// A loop bound is a grid beat rounded to whole samples: a beat within one sample of a bound
// counts as lying on it.
function boundTolerance(track) {
  return 1 / track.buffer.sampleRate;
}

// One pass's clicks of the track's loop: the grid beats from its start up to, not
// including, its end, each with its offset from the loop start and its grid index.
export function loopEvents(track) {
  const rate = track.buffer.sampleRate;
  const period = 60 / track.bpm;
  const anchor = beatAnchor(track);
  const tolerance = boundTolerance(track);
  const ls = track.loopStart / rate;
  const le = track.loopEnd / rate;
  const events = [];
  for (let k = Math.ceil((ls - tolerance - anchor) / period); events.length < MAX_LOOP_EVENTS; k += 1) {
    const time = anchor + k * period;
    if (time >= le - tolerance) break;
    events.push({ offset: Math.max(0, time - ls), k });
  }
  return events;
}

// The state for a playback that started at playStart (audio clock) from playOffset (seconds
// into the track); null when there is nothing to click.
export function metronomeState(track, playStart, playOffset) {
  const period = 60 / track.bpm;
  if (loopValid(track)) {
    const events = loopEvents(track);
    if (events.length === 0) return null;
    const rate = track.buffer.sampleRate;
    const loopDuration = (track.loopEnd - track.loopStart) / rate;
    return { loop: true, events, index: 0, cycle: 0, loopDuration, playStart, nextTime: playStart + events[0].offset };
  }
  const anchor = beatAnchor(track);
  const k = Math.ceil((playOffset - boundTolerance(track) - anchor) / period);
  return { loop: false, period, k, nextTime: playStart + (anchor + k * period - playOffset) };
}

export function advanceMetronomeState(state) {
  if (!state.loop) {
    state.k += 1;
    state.nextTime += state.period;
    return;
  }
  state.index += 1;
  if (state.index === state.events.length) {
    state.index = 0;
    state.cycle += 1;
  }
  state.nextTime = state.playStart + state.cycle * state.loopDuration + state.events[state.index].offset;
}

function beatIndex(state) {
  return state.loop ? state.events[state.index].k : state.k;
}

// Skips what is long past, then hands every click up to the horizon to click(time, accent).
export function pumpState(state, now, click) {
  for (let skips = 0; state.nextTime < now - LATE_LIMIT && skips < MAX_SKIPS; skips += 1) advanceMetronomeState(state);
  const horizon = now + LOOK_AHEAD;
  for (let clicks = 0; state.nextTime <= horizon && clicks < MAX_CLICKS; clicks += 1) {
    click(state.nextTime, accented(beatIndex(state)));
    advanceMetronomeState(state);
  }
}

export function createMetronome(page) {
  let state = null;
  let timer = null;
  const nodes = new Set();

  function clearMetronomeScheduler() {
    if (timer !== null) page.clearInterval(timer);
    timer = null;
    state = null;
    for (const oscillator of nodes) {
      try {
        oscillator.stop();
      } catch {
        // A click that has ended, or never started, has nothing left to stop.
      }
    }
    nodes.clear();
  }

  function scheduleClick(time, accent) {
    const { context } = page.timing();
    if (!context || time < context.currentTime - LATE_LIMIT) return;
    const output = page.clickOutput();
    const oscillator = context.createOscillator();
    oscillator.type = 'square';
    oscillator.frequency.setValueAtTime(accent ? ACCENT_HZ : BEAT_HZ, time);
    const gain = context.createGain();
    gain.gain.setValueAtTime(SILENT_GAIN, time);
    gain.gain.exponentialRampToValueAtTime(accent ? ACCENT_PEAK : BEAT_PEAK, time + ATTACK);
    gain.gain.exponentialRampToValueAtTime(SILENT_GAIN, time + DECAY_END);
    oscillator.connect(gain);
    gain.connect(output);
    nodes.add(oscillator);
    oscillator.onended = () => {
      nodes.delete(oscillator);
      oscillator.disconnect();
      gain.disconnect();
    };
    oscillator.start(time);
    oscillator.stop(time + CLICK_LENGTH);
  }

  function pumpMetronome() {
    const { context, playing } = page.timing();
    if (!page.enabled() || !playing || !context || !state) return;
    pumpState(state, context.currentTime, scheduleClick);
  }

  // (Re)builds the clicks for the current playback of the track and starts the timer.
  function startMetronome(track) {
    clearMetronomeScheduler();
    const { context, playing, playStart, playOffset } = page.timing();
    if (!page.enabled() || !context || !playing || !track?.buffer || !tempoUsable(track.bpm)) return;
    page.clickOutput();
    state = metronomeState(track, playStart, playOffset);
    if (!state) return;
    pumpMetronome();
    timer = page.setInterval(pumpMetronome, PUMP_MS);
  }

  return {
    startMetronome,
    clearMetronomeScheduler,
    pumpMetronome,
    liveClicks: () => nodes.size,
  };
}
