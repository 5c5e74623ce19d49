// Playback against a fake audio context whose resume the test settles: at most one source,
// only the latest request starts, stop ends what plays and what waits, failures reach the
// toast and leave playback idle, the play head and the mixer's gain targets.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { OUTPUT_SILENT_MESSAGE, PLAYBACK_FAILED_PREFIX, createPlayback } from '../../desktop-dist/playback.js';
import { createTrack } from '../../desktop-dist/session.js';

class FakeParam {
  targets = [];
  cancelScheduledValues() {
    this.targets = [];
  }
  setTargetAtTime(target, time, constant) {
    this.targets.push({ target, time, constant });
  }
}

class FakeContext {
  currentTime = 10;
  destination = {};
  sources = [];
  gains = [];
  resumes = [];
  resume() {
    return new Promise((resolve, reject) => this.resumes.push({ resolve, reject }));
  }
  createGain() {
    const node = { gain: new FakeParam(), connect() {} };
    this.gains.push(node);
    return node;
  }
  createBufferSource() {
    const source = {
      started: null,
      stopped: false,
      connect(node) {
        source.output = node;
      },
      disconnect() {},
      start(when, offset) {
        source.started = { when, offset };
      },
      stop() {
        source.stopped = true;
      },
    };
    this.sources.push(source);
    return source;
  }
}

const playingSources = (context) => context.sources.filter((source) => source.started && !source.stopped);

function setUp({ createContext, metronome = false, resumeLimitMs } = {}) {
  const calls = { toasts: [], changes: 0, contexts: [], clicks: [] };
  let metronomeOn = metronome;
  const playback = createPlayback(
    {
      createContext: () => {
        const context = createContext ? createContext() : new FakeContext();
        calls.contexts.push(context);
        return context;
      },
      metronomeEnabled: () => metronomeOn,
      toast: (text) => calls.toasts.push(text),
      changed: () => {
        calls.changes += 1;
      },
      startClicks: (track) => calls.clicks.push(`start ${track.id} ${playback.timing().playOffset}`),
      stopClicks: () => calls.clicks.push('stop'),
    },
    resumeLimitMs ? { resumeLimitMs } : undefined,
  );
  return { playback, calls, setMetronome: (on) => (metronomeOn = on) };
}

function decodedTrack(id, fields = {}) {
  const buffer = { sampleRate: 44100, length: 441000, duration: 10, numberOfChannels: 1 };
  return Object.assign(createTrack({ name: `${id}.wav` }, id), { buffer, status: 'ready', start: 110250, ...fields });
}

test('a play from Sample 0 starts one source at 2.5 s and the play head there; play again stops it', async () => {
  const { playback, calls } = setUp();
  const track = decodedTrack('a');
  const started = playback.play(track);
  const [context] = calls.contexts;
  context.resumes[0].resolve();
  await started;
  assert.equal(playback.playing(), 'a');
  assert.deepEqual(playingSources(context).map((source) => source.started), [{ when: 0, offset: 2.5 }]);
  assert.equal(playingSources(context)[0].output, context.gains[0]);
  assert.equal(playback.playbackSample(track), 110250);
  assert.equal(playback.playbackSample(track, 11.5), 110250 + 1.5 * 44100);
  await playback.play(track);
  assert.equal(playback.playing(), null);
  assert.deepEqual(playingSources(context), []);
  assert.equal(playback.playbackSample(track, 11.5), 110250);
  // The clicks start once the source plays, and every stop silences them first.
  assert.deepEqual(calls.clicks, ['start a 2.5', 'stop']);
});

test('a second play while the first waits for the context starts one source, for the latest request', async () => {
  const { playback, calls } = setUp();
  const first = playback.play(decodedTrack('a'));
  const second = playback.play(decodedTrack('b', { start: 0 }));
  const [context] = calls.contexts;
  assert.equal(calls.contexts.length, 1);
  // The first resume settles after the second request was made, then the second.
  context.resumes[0].resolve();
  await first;
  assert.deepEqual(context.sources, []);
  context.resumes[1].resolve();
  await second;
  assert.equal(playingSources(context).length, 1);
  assert.equal(playback.playing(), 'b');
  assert.equal(context.sources[0].started.offset, 0);
  // Resolved the other way round: still one source, still the latest.
  const other = setUp();
  const a = other.playback.play(decodedTrack('a'));
  const b = other.playback.play(decodedTrack('b'));
  const [otherContext] = other.calls.contexts;
  otherContext.resumes[1].resolve();
  await b;
  otherContext.resumes[0].resolve();
  await a;
  assert.equal(playingSources(otherContext).length, 1);
  assert.equal(other.playback.playing(), 'b');
});

test('stop while a request waits for the context: nothing starts when it resumes', async () => {
  const { playback, calls } = setUp();
  const started = playback.play(decodedTrack('a'));
  playback.stop();
  calls.contexts[0].resumes[0].resolve();
  await started;
  assert.deepEqual(calls.contexts[0].sources, []);
  assert.equal(playback.playing(), null);
  assert.deepEqual(calls.toasts, []);
});

test('a source that reaches its end stops playback once', async () => {
  const { playback, calls } = setUp();
  const started = playback.play(decodedTrack('a'));
  calls.contexts[0].resumes[0].resolve();
  await started;
  const changes = calls.changes;
  const [source] = calls.contexts[0].sources;
  source.onended();
  assert.equal(playback.playing(), null);
  assert.equal(source.onended, null);
  assert.equal(calls.changes, changes + 1);
});

test('a failing or silent audio output gives the toast, leaves playback idle and lets a later play try anew', async () => {
  const cases = [
    { what: 'no context', createContext: () => { throw new Error('AudioContext is not available'); }, message: 'AudioContext is not available' },
    { what: 'resume refused', settle: (context) => context.resumes[0].reject(new Error('The operation is not allowed.')), message: 'The operation is not allowed.' },
    { what: 'resume never settles', settle: () => {}, message: OUTPUT_SILENT_MESSAGE },
  ];
  for (const { what, createContext, settle: settleResume, message } of cases) {
    let attempts = 0;
    const { playback, calls } = setUp({
      resumeLimitMs: 20,
      createContext: () => {
        attempts += 1;
        if (createContext && attempts === 1) return createContext();
        return new FakeContext();
      },
    });
    const started = playback.play(decodedTrack('a'));
    if (settleResume) settleResume(calls.contexts[0]);
    await started;
    assert.deepEqual(calls.toasts, [`${PLAYBACK_FAILED_PREFIX}${message}`], what);
    assert.equal(playback.playing(), null, what);
    const again = playback.play(decodedTrack('a'));
    calls.contexts.at(-1).resumes.at(-1).resolve();
    await again;
    assert.equal(playback.playing(), 'a', what);
    // A context that was made is kept; one that failed to be made is made anew.
    assert.equal(calls.contexts.length, 1, what);
    assert.equal(attempts, createContext ? 2 : 1, what);
  }
});

test('a loop plays round from its start, and the play head folds into it', async () => {
  const { playback, calls } = setUp();
  const track = decodedTrack('a', { loopEnabled: true, loopStart: 88200, loopEnd: 176400 });
  const started = playback.play(track);
  calls.contexts[0].resumes[0].resolve();
  await started;
  const [source] = calls.contexts[0].sources;
  assert.deepEqual({ loop: source.loop, loopStart: source.loopStart, loopEnd: source.loopEnd, started: source.started }, {
    loop: true,
    loopStart: 2,
    loopEnd: 4,
    started: { when: 0, offset: 2 },
  });
  // Started at context time 10: 3.5 s later the head stands at 3.5 s in the track.
  assert.equal(playback.playbackSample(track, 11.5), 3.5 * 44100);
  assert.equal(playback.playbackSample(track, 13.5), 3.5 * 44100);
  assert.equal(playback.playbackSample(track, Number.NaN), track.start);
});

test('the mixer glides the track to 1 and the clicks to 0 with the metronome off, else to the sliders', async () => {
  const { playback, calls, setMetronome } = setUp();
  playback.applyMixer();
  assert.equal(calls.contexts.length, 0);
  const started = playback.play(decodedTrack('a'));
  const [context] = calls.contexts;
  context.resumes[0].resolve();
  await started;
  const targets = () => context.gains.map((node) => node.gain.targets.map(({ target, constant }) => ({ target, constant })));
  assert.deepEqual(targets(), [[{ target: 1, constant: 0.012 }], [{ target: 0, constant: 0.012 }]]);
  setMetronome(true);
  playback.applyMixer();
  assert.deepEqual(targets(), [[{ target: 0.4, constant: 0.012 }], [{ target: 0.6, constant: 0.012 }]]);
  playback.setAudioMix(0);
  playback.setMetronomeMix(1.7);
  assert.deepEqual(playback.mix(), { audio: 0, metronome: 1 });
  assert.deepEqual(targets(), [[{ target: 0, constant: 0.012 }], [{ target: 1, constant: 0.012 }]]);
  assert.equal(context.gains.length, 2);
});
