// The export action with a fake page: which tracks go out in which request, the order of
// toasts, playback, worker and download, one export at a time, and failures.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import {
  FAILED_PREFIX,
  PREPARING_MESSAGE,
  SESSION_ARCHIVE_NAME,
  WAV_DONE_MESSAGE,
  createExportAction,
  sessionDoneMessage,
} from '../../desktop-dist/export-action.js';
import { createTrack } from '../../desktop-dist/session.js';

function fakeBuffer(channels, sampleRate) {
  return { sampleRate, length: channels[0].length, numberOfChannels: channels.length, getChannelData: (index) => channels[index] };
}

function readyTrack(name, fields = {}) {
  const channels = [Float32Array.of(0, 0.5, -0.5), Float32Array.of(0, 0.25, -0.25)];
  return Object.assign(createTrack({ name }, name), { status: 'ready', bpm: 120, key: 'C# Minor', start: 1, buffer: fakeBuffer(channels, 48000) }, fields);
}

// The page as the action sees it, recording each call in order. `run` answers with the
// promise that `answer` gives for the request.
function fakePage(tracks, { selected = tracks[0], answer = () => Promise.resolve(Uint8Array.of(1, 2)), saving } = {}) {
  const calls = [];
  const page = {
    calls,
    tracks,
    current: () => selected,
    refresh: () => calls.push(['refresh', action.isExporting()]),
    toast: (text) => calls.push(['toast', text]),
    stop: () => calls.push(['stop']),
    profile: () => 'cubase',
    run: (request) => {
      calls.push(['run', request]);
      return answer(request);
    },
    download: (bytes, name, type) => {
      calls.push(['download', [...bytes], name, type]);
      return saving;
    },
  };
  const action = createExportAction(page);
  return { page, action };
}

test('one track: its export item, then stop, worker, download and toast, with the buttons locked meanwhile', async () => {
  const track = readyTrack('My Song.mp3');
  const { page, action } = fakePage([readyTrack('Other.wav'), track], { selected: track });
  await action.doExport();
  const item = {
    name: 'My Song_Csharp-Minor_120BPM.wav',
    sourceName: 'My Song.mp3',
    bpm: 120,
    key: 'C# Minor',
    rate: 48000,
    start: 1,
    channels: [track.buffer.getChannelData(0), track.buffer.getChannelData(1)],
  };
  assert.deepEqual(page.calls, [
    ['refresh', true],
    ['toast', PREPARING_MESSAGE],
    ['stop'],
    ['run', { zip: false, items: [item], profile: 'cubase' }],
    ['download', [1, 2], 'My Song_Csharp-Minor_120BPM.wav', 'audio/wav'],
    ['toast', WAV_DONE_MESSAGE],
    ['refresh', false],
  ]);
});

test('the session: every exportable track in list order, one archive, the count in the toast', async () => {
  const tracks = [
    readyTrack('a.wav'),
    readyTrack('b.wav', { bpm: 0 }),
    readyTrack('c.wav', { status: 'error', key: 'A Minor' }),
    readyTrack('d.wav', { status: 'analyzing' }),
    readyTrack('e.wav', { key: '' }),
    readyTrack('f.wav', { bpm: 99.5 }),
  ];
  const { page, action } = fakePage(tracks);
  await action.doExport(true);
  const [, request] = page.calls.find(([call]) => call === 'run');
  assert.deepEqual([request.zip, request.items.map((item) => item.name)], [true, ['a_Csharp-Minor_120BPM.wav', 'c_A-Minor_120BPM.wav', 'f_Csharp-Minor_99.5BPM.wav']]);
  assert.deepEqual(page.calls.slice(-3), [['download', [1, 2], SESSION_ARCHIVE_NAME, 'application/zip'], ['toast', sessionDoneMessage(3)], ['refresh', false]]);
  assert.equal(sessionDoneMessage(1), '1 Tracks als ZIP exportiert.');
});

test('a download taken over by the desktop save gets no success text from the action', async () => {
  for (const all of [false, true]) {
    const { page, action } = fakePage([readyTrack('a.wav')], { saving: new Promise(() => {}) });
    await action.doExport(all);
    assert.deepEqual(page.calls.slice(-2).map(([call]) => call), ['download', 'refresh']);
    assert.deepEqual(page.calls.filter(([call]) => call === 'toast'), [['toast', PREPARING_MESSAGE]]);
  }
});

test('nothing to export, or an export already running: nothing happens', async () => {
  const cases = [
    { tracks: [readyTrack('a.wav', { bpm: 401 })], all: false },
    { tracks: [readyTrack('a.wav', { start: 3 })], all: true },
    { tracks: [], all: true },
  ];
  for (const { tracks, all } of cases) {
    const { page, action } = fakePage(tracks);
    await action.doExport(all);
    assert.deepEqual(page.calls, []);
  }
  const noSelection = fakePage([readyTrack('a.wav')], { selected: null });
  await noSelection.action.doExport();
  assert.deepEqual(noSelection.page.calls, []);

  let finish;
  const { page, action } = fakePage([readyTrack('a.wav')], { answer: () => new Promise((resolve) => (finish = resolve)) });
  const first = action.doExport();
  await action.doExport(true);
  await action.doExport();
  assert.equal(page.calls.filter(([call]) => call === 'run').length, 1);
  assert.equal(action.isExporting(), true);
  finish(Uint8Array.of(7));
  await first;
  assert.equal(action.isExporting(), false);
});

test('a failure shows its text after the prefix, offers no download and unlocks the buttons', async () => {
  const failures = [
    [() => Promise.reject(new Error('Die WAV ist zu groß.')), 'Die WAV ist zu groß.'],
    [() => Promise.reject(new Error('')), ''],
    [() => Promise.reject('date not in range 1980-2099'), 'date not in range 1980-2099'],
  ];
  for (const [answer, message] of failures) {
    const { page, action } = fakePage([readyTrack('a.wav')], { answer });
    await action.doExport();
    assert.deepEqual(page.calls.filter(([call]) => call !== 'run'), [['refresh', true], ['toast', PREPARING_MESSAGE], ['stop'], ['toast', FAILED_PREFIX + message], ['refresh', false]]);
  }
});
