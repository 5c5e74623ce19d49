// The loop preview interface against a fake page: what getState reports, a preview that
// clamps, stops and loops, refusals that change nothing, clearing, and a preview whose
// playback cannot start.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { createLoopPreview } from '../../desktop-dist/loop-preview.js';
import { createTrack } from '../../desktop-dist/session.js';

function decodedTrack(id, fields = {}) {
  const buffer = { sampleRate: 44100, length: 882000 };
  return Object.assign(createTrack({ name: `${id}.wav` }, id), { buffer, status: 'ready', start: 1000, bpm: 120, ...fields });
}

// A page whose play starts the selected track unless told to fail; it records the order of
// stops, plays and refreshes.
function fakePage({ playFails = false } = {}) {
  const tracks = [decodedTrack('a'), decodedTrack('b')];
  const page = {
    tracks,
    selected: 'a',
    playingId: null,
    calls: [],
    current: () => tracks.find((track) => track.id === page.selected),
    playing: () => page.playingId,
    stop() {
      page.calls.push('stop');
      page.playingId = null;
    },
    async play() {
      const track = page.current();
      page.calls.push(`play ${track.loopStart}-${track.loopEnd}`);
      if (!playFails) page.playingId = track.id;
    },
    range: () => [0, 882000],
    showLoop: (track) => page.calls.push(`show ${track.id}`),
  };
  return page;
}

test('a preview of bars 5–8 loops them, marks them and reports them; another track loses its loop', async () => {
  const page = fakePage();
  Object.assign(page.tracks[1], { loopEnabled: true, loopStart: 5, loopEnd: 500 });
  page.playingId = 'a';
  const preview = createLoopPreview(page);
  assert.equal(await preview.preview(353800, 706600), true);
  assert.deepEqual(page.calls, ['stop', 'show a', 'play 353800-706600']);
  assert.deepEqual(preview.getState(), {
    trackId: 'a', total: 882000, rate: 44100, start: 1000, bpm: 120, playing: true, previewActive: true,
    loopStart: 353800, loopEnd: 706600, viewStart: 0, viewEnd: 882000,
  });
  assert.deepEqual([page.tracks[1].loopEnabled, page.tracks[1].loopStart], [false, 5]);
  // Another track selected: its state has no mark; the first keeps its loop and mark.
  page.stop();
  page.selected = 'b';
  assert.equal(preview.getState().previewActive, false);
  page.selected = 'a';
  assert.deepEqual([preview.getState().previewActive, preview.getState().playing, page.tracks[0].loopEnabled], [true, false, true]);
});

test('a preview clamps to Sample 0 and the track end, and refuses without changing anything', async () => {
  const page = fakePage();
  const preview = createLoopPreview(page);
  assert.equal(await preview.preview(-50, 2e6), true);
  assert.deepEqual([page.tracks[0].loopStart, page.tracks[0].loopEnd], [1000, 882000]);
  page.calls.length = 0;
  const refusals = [
    { what: 'two samples short', range: [5000, 5001] },
    { what: 'tempo 19.99', range: [5000, 90000], fields: { bpm: 19.99 } },
    { what: 'tempo 400.01', range: [5000, 90000], fields: { bpm: 400.01 } },
    { what: 'no audio', range: [5000, 90000], fields: { buffer: undefined } },
  ];
  for (const { what, range, fields = {} } of refusals) {
    const before = { ...page.tracks[0] };
    Object.assign(page.tracks[0], fields);
    assert.equal(await preview.preview(...range), false, what);
    assert.deepEqual(page.calls, [], what);
    Object.assign(page.tracks[0], before);
  }
  assert.equal(page.playingId, 'a');
  assert.equal(preview.getState().previewActive, true);
});

test('clearLoopOnly keeps playback; stopPreview stops the previewed sound; neither touches other playback', async () => {
  const page = fakePage();
  const preview = createLoopPreview(page);
  await preview.preview(1000, 177400);
  page.calls.length = 0;
  preview.clearLoopOnly();
  assert.deepEqual(page.calls, ['show a']);
  assert.equal(page.playingId, 'a');
  assert.deepEqual([preview.getState().previewActive, preview.getState().loopStart, preview.getState().loopEnd], [false, 0, 0]);

  await preview.preview(1000, 177400);
  page.calls.length = 0;
  preview.stopPreview();
  assert.deepEqual(page.calls, ['stop']);
  assert.equal(page.tracks[0].loopEnabled, false);

  // No preview plays: stopPreview only redraws, and a plain playback goes on.
  page.playingId = 'a';
  page.calls.length = 0;
  preview.stopPreview();
  assert.deepEqual(page.calls, ['show a']);
  assert.equal(page.playingId, 'a');
});

test('a preview whose playback cannot start answers false and leaves no loop marked', async () => {
  const page = fakePage({ playFails: true });
  const preview = createLoopPreview(page);
  assert.equal(await preview.preview(1000, 177400), false);
  const state = preview.getState();
  assert.deepEqual([state.previewActive, state.playing, state.loopStart, state.loopEnd], [false, false, 0, 0]);
  assert.equal(page.tracks[0].loopEnabled, false);
});

test('a preview overtaken while it waits leaves the later one in place', async () => {
  const page = fakePage();
  let release;
  const started = [];
  page.play = () => {
    started.push(`${page.current().loopStart}`);
    return new Promise((resolve) => {
      release = resolve;
    });
  };
  const preview = createLoopPreview(page);
  const first = preview.preview(1000, 177400);
  const firstRelease = release;
  const second = preview.preview(177400, 353800);
  // The first request's playback was overtaken and never starts; the second does.
  firstRelease();
  assert.equal(await first, false);
  assert.deepEqual([page.tracks[0].loopStart, page.tracks[0].loopEnd, preview.getState().previewActive], [177400, 353800, true]);
  page.playingId = 'a';
  release();
  assert.equal(await second, true);
});
