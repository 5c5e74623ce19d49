// The metronome against an injected clock and a recording audio graph: click times on the
// Sample 0 grid, accents on every fourth beat, the click's sound, the catch-up and per-pump
// limits, loop passes that stay on the grid, stopping, and restarts at a new tempo.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { placeLoop } from '../../desktop-dist/loop-placement.js';
import {
  ACCENT_HZ,
  BEAT_HZ,
  LOOK_AHEAD,
  MAX_CLICKS,
  MAX_SKIPS,
  PUMP_MS,
  createMetronome,
  loopEvents,
  metronomeState,
  pumpState,
} from '../../desktop-dist/metronome.js';
import { createTrack } from '../../desktop-dist/session.js';

const RATE = 44100;

class RecordingParam {
  events = [];
  setValueAtTime(value, time) {
    this.events.push(['set', value, time]);
  }
  exponentialRampToValueAtTime(value, time) {
    this.events.push(['ramp', value, time]);
  }
}

// An audio graph that records every click: when it was scheduled (the clock then), its
// start and stop, pitch and envelope, where it leads and whether it was stopped early.
class RecordingContext {
  currentTime = 0;
  clicks = [];
  createGain() {
    return { gain: new RecordingParam(), connect(node) { this.output = node; }, disconnect() { this.disconnected = true; } };
  }
  createOscillator() {
    const context = this;
    const oscillator = {
      frequency: new RecordingParam(),
      connect(node) { this.gain = node; },
      disconnect() {},
      start(time) {
        this.startTime = time;
        this.scheduledAt = context.currentTime;
        context.clicks.push(this);
      },
      stop(time) {
        if (time === undefined) this.stoppedEarly = true;
        else this.stopTime = time;
      },
    };
    return oscillator;
  }
}

function decodedTrack(fields = {}) {
  const buffer = { sampleRate: RATE, length: 60 * RATE, duration: 60, numberOfChannels: 1 };
  return Object.assign(createTrack({ name: 'a.wav' }, 'a'), { buffer, status: 'ready', start: 1000, bpm: 120, ...fields });
}

// The metronome of a playback that started at playStart from playOffset, with a timer that
// the test runs by moving the clock.
function setUp({ playStart = 10, playOffset = 1000 / RATE } = {}) {
  const context = new RecordingContext();
  context.currentTime = playStart;
  const output = { name: 'click gain' };
  const timers = new Map();
  let nextTimer = 1;
  const metronome = createMetronome({
    enabled: () => true,
    timing: () => ({ context, playing: true, playStart, playOffset }),
    clickOutput: () => output,
    setInterval: (fn, ms) => {
      timers.set(nextTimer, { fn, ms });
      return nextTimer++;
    },
    clearInterval: (id) => timers.delete(id),
  });
  // Moves the clock to `until` in timer periods, running every timer at each step.
  function runUntil(until) {
    while (context.currentTime + PUMP_MS / 1000 <= until + 1e-9) {
      context.currentTime += PUMP_MS / 1000;
      for (const { fn } of timers.values()) fn();
    }
  }
  return { context, output, timers, metronome, runUntil };
}

const round6 = (x) => Math.round(x * 1e6) / 1e6;

test('from Sample 0 at 120 BPM: an accent at the start, beats every 0.5 s, the next accent at 2 s, each scheduled ahead', () => {
  const { context, output, timers, metronome, runUntil } = setUp();
  metronome.startMetronome(decodedTrack());
  assert.deepEqual([...timers.values()].map(({ ms }) => ms), [40]);
  runUntil(12.2);
  const clicks = context.clicks.filter((click) => click.startTime <= 12.01);
  assert.deepEqual(
    clicks.map((click) => [round6(click.startTime - 10), click.frequency.events[0][1]]),
    [[0, ACCENT_HZ], [0.5, BEAT_HZ], [1, BEAT_HZ], [1.5, BEAT_HZ], [2, ACCENT_HZ]],
  );
  for (const click of context.clicks) {
    assert.ok(click.scheduledAt <= click.startTime && click.startTime - click.scheduledAt <= LOOK_AHEAD + 1e-9);
    assert.equal(click.type, 'square');
    assert.equal(click.gain.output, output);
    assert.equal(round6(click.stopTime - click.startTime), 0.07);
  }
  const envelope = (click) => click.gain.gain.events.map(([kind, value, time]) => [kind, value, round6(time - click.startTime)]);
  assert.deepEqual(envelope(clicks[0]), [['set', 0.0001, 0], ['ramp', 0.78, 0.0015], ['ramp', 0.0001, 0.065]]);
  assert.deepEqual(envelope(clicks[1]), [['set', 0.0001, 0], ['ramp', 0.52, 0.0015], ['ramp', 0.0001, 0.065]]);
});

test('accents fall on every fourth beat counted from Sample 0, also for a playback that began elsewhere', () => {
  // Started 30 s into playback: the past is skipped and the next due beat clicks in phase.
  const { context, metronome, runUntil } = setUp();
  context.currentTime = 40.3;
  metronome.startMetronome(decodedTrack());
  runUntil(46);
  const beats = context.clicks.map((click) => [round6((click.startTime - 10) / 0.5), click.frequency.events[0][1]]);
  assert.deepEqual(beats.slice(0, 6), [[61, BEAT_HZ], [62, BEAT_HZ], [63, BEAT_HZ], [64, ACCENT_HZ], [65, BEAT_HZ], [66, BEAT_HZ]]);
  for (const [beat, hz] of beats) assert.equal(hz, beat % 4 === 0 ? ACCENT_HZ : BEAT_HZ);
});

test('a pump skips at most 10,000 past beats and hands on at most 128 clicks; clicks too late are not played', () => {
  // 400 BPM, 20,000 beats behind.
  const track = decodedTrack({ bpm: 400 });
  const state = metronomeState(track, 0, 1000 / RATE);
  const now = 20000 * 0.15;
  const handed = [];
  pumpState(state, now, (time, accent) => handed.push({ time, accent }));
  assert.equal(handed.length, MAX_CLICKS);
  assert.equal(state.k, MAX_SKIPS + MAX_CLICKS);
  assert.ok(handed.every(({ time }) => time < now - 0.02));
  // The real scheduler drops those late clicks, and catches up over its next runs.
  const { context, metronome, runUntil } = setUp({ playStart: 0 });
  context.currentTime = now;
  metronome.startMetronome(track);
  assert.equal(context.clicks.length, 0);
  runUntil(now + 0.2);
  assert.ok(context.clicks.length > 0);
  for (const click of context.clicks) assert.ok(click.startTime >= click.scheduledAt - 0.02);
  assert.equal(round6(context.clicks[0].startTime / 0.15) % 1, 0);
});

test('a 4-bar loop on a bar line: 16 events, accents on 0, 4, 8 and 12, the second pass 8 s later', () => {
  const track = decodedTrack({ loopEnabled: true });
  assert.ok(placeLoop(track, 1000 + 4 * 88200));
  assert.deepEqual(loopEvents(track).map(({ offset }) => round6(offset)), Array.from({ length: 16 }, (_, i) => i / 2));
  const { context, metronome, runUntil } = setUp({ playOffset: track.loopStart / RATE });
  metronome.startMetronome(track);
  runUntil(26);
  const times = context.clicks.map((click) => round6(click.startTime - 10));
  assert.deepEqual(times.slice(0, 32), [...Array.from({ length: 16 }, (_, i) => i / 2), ...Array.from({ length: 16 }, (_, i) => 8 + i / 2)]);
  const accents = context.clicks.slice(0, 16).flatMap((click, i) => (click.frequency.events[0][1] === ACCENT_HZ ? [i] : []));
  assert.deepEqual(accents, [0, 4, 8, 12]);
});

test('a loop that starts on the second beat of a bar starts with an unaccented click', () => {
  const track = decodedTrack({ loopEnabled: true });
  assert.ok(placeLoop(track, 1000 + 22050));
  const events = loopEvents(track);
  assert.deepEqual(events.slice(0, 4).map(({ k }) => k), [1, 2, 3, 4]);
  assert.equal(events.length, 16);
});

test('after 1,000 passes of a loop whose length is no whole number of beat periods, every click still lies on its beat', () => {
  // 123 BPM: a beat is 21,512.195… samples; a 1-bar segment's bounds are rounded samples.
  const track = decodedTrack({ bpm: 123, loopEnabled: true });
  const period = (RATE * 60) / 123;
  track.loopStart = Math.round(1000 + 4 * period);
  track.loopEnd = Math.round(1000 + 8 * period);
  const d = (track.loopEnd - track.loopStart) / RATE;
  const { context, metronome, runUntil } = setUp({ playOffset: track.loopStart / RATE });
  metronome.startMetronome(track);
  runUntil(10 + 1001 * d);
  const lastPass = context.clicks.filter((click) => click.startTime >= 10 + 1000 * d - 1e-6 && click.startTime < 10 + 1001 * d - 1e-6);
  assert.equal(lastPass.length, 4);
  for (const [i, click] of lastPass.entries()) {
    // Where the audio stands at the click: the loop start plus the time into this pass.
    const position = track.loopStart + (click.startTime - 10 - 1000 * d) * RATE;
    const beat = 1000 + (4 + i) * period;
    assert.ok(Math.abs(position - beat) <= 1, `click ${i} at ${position}, its beat at ${beat}`);
  }
  assert.deepEqual(lastPass.map((click) => click.frequency.events[0][1]), [ACCENT_HZ, BEAT_HZ, BEAT_HZ, BEAT_HZ]);
  // Ended clicks leave the set of live ones.
  for (const click of context.clicks) click.onended();
  assert.equal(metronome.liveClicks(), 0);
});

test('clearing stops the clicks already scheduled and the timer; a tempo of 5 schedules nothing, 125 starts the new grid', () => {
  const { context, timers, metronome, runUntil } = setUp();
  metronome.startMetronome(decodedTrack());
  runUntil(10.4);
  const waiting = context.clicks.filter((click) => click.startTime > context.currentTime);
  assert.ok(waiting.length > 0);
  metronome.clearMetronomeScheduler();
  assert.ok(waiting.every((click) => click.stoppedEarly));
  assert.equal(timers.size, 0);
  assert.equal(metronome.liveClicks(), 0);

  const track = decodedTrack({ bpm: 5 });
  metronome.startMetronome(track);
  assert.equal(timers.size, 0);
  track.bpm = 125;
  const before = context.clicks.length;
  metronome.startMetronome(track);
  runUntil(14);
  const period = 60 / 125;
  for (const click of context.clicks.slice(before)) {
    const beats = (click.startTime - 10) / period;
    assert.ok(Math.abs(beats - Math.round(beats)) < 1e-9, `${click.startTime} lies on the 125 BPM grid`);
  }
  assert.ok(context.clicks.length - before >= 6);
});
