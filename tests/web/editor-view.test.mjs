// The editor's window and texts: the zoom window and its readout, the window around Sample 0
// or the loop start, the technical line and the Sample 0 line.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { range, trackMetaLine, trimText, zoomReadout, zoomSamples } from '../../desktop-dist/editor-view.js';
import { createTrack } from '../../desktop-dist/session.js';

function buffer(seconds, sampleRate, numberOfChannels = 1) {
  const length = Math.round(seconds * sampleRate);
  return { length, sampleRate, numberOfChannels, duration: length / sampleRate };
}

function track(fields) {
  return Object.assign(createTrack({ name: 'a.wav' }, 'a'), fields);
}

test('the zoom window runs from the whole track at 0 to 20 ms at 100, and its readout', () => {
  const minute = buffer(60, 44100);
  const cases = [
    { buffer: minute, waveZoom: 0, samples: minute.length, readout: '1×' },
    { buffer: minute, waveZoom: 100, samples: 882, readout: '3000×' },
    { buffer: buffer(60, 48000), waveZoom: 100, samples: 960, readout: '3000×' },
    // One step on a long track: a factor just above 1.
    { buffer: minute, waveZoom: 1, samples: 2442410, readout: '1.1×' },
    // One step on a one-second track: the factor stays below 1.05.
    { buffer: buffer(1, 44100), waveZoom: 1, samples: 42408, readout: '1.0×' },
    // Every step shrinks by the same factor: halfway is the geometric mean.
    { buffer: minute, waveZoom: 50, samples: Math.round(Math.sqrt(882 * minute.length)), readout: '55×' },
    // Limits: beyond 100 counts as 100, below 0 and not a number as 0.
    { buffer: minute, waveZoom: 250, samples: 882, readout: '3000×' },
    { buffer: minute, waveZoom: -3, samples: minute.length, readout: '1×' },
    { buffer: minute, waveZoom: 'weit', samples: minute.length, readout: '1×' },
    // A track shorter than 20 ms is shown whole at every zoom.
    { buffer: buffer(0.01, 44100), waveZoom: 100, samples: 441, readout: '1.0×' },
  ];
  for (const { buffer: audio, waveZoom, samples, readout } of cases) {
    const subject = track({ buffer: audio, waveZoom });
    assert.equal(zoomSamples(subject), samples, `zoom ${waveZoom} of ${audio.length}`);
    assert.equal(zoomReadout(subject), readout, `zoom ${waveZoom} of ${audio.length}`);
  }
  assert.equal(zoomSamples(track({})), 0);
  // An empty buffer has an empty window at every zoom, never one of no number.
  for (const waveZoom of [0, 50, 100]) {
    const empty = track({ buffer: buffer(0, 44100), waveZoom });
    assert.deepEqual([zoomSamples(empty), range(empty)], [0, [0, 0]], `zoom ${waveZoom}`);
  }
});

test('the window puts its focus 35 % from the left unless it meets an end of the track', () => {
  const audio = buffer(60, 44100);
  const L = audio.length;
  const cases = [
    { what: 'whole track', fields: { waveZoom: 0, start: 441000 }, window: [0, L] },
    { what: 'Sample 0 inside', fields: { waveZoom: 100, start: 441000 }, window: [440691, 441573] },
    { what: 'Sample 0 at the start', fields: { waveZoom: 100, start: 0 }, window: [0, 882] },
    { what: 'Sample 0 closer to the start than 0.35 × size', fields: { waveZoom: 100, start: 300 }, window: [0, 882] },
    { what: 'Sample 0 within the last 0.65 × size', fields: { waveZoom: 100, start: L - 500 }, window: [L - 882, L] },
    {
      what: 'a set loop leads',
      fields: { waveZoom: 100, start: 441000, loopEnabled: true, loopStart: 100000, loopEnd: 200000 },
      window: [99691, 100573],
    },
    {
      what: 'a loop without length does not',
      fields: { waveZoom: 100, start: 441000, loopEnabled: true, loopStart: 100000, loopEnd: 100000 },
      window: [440691, 441573],
    },
    {
      what: 'a loop that is off does not',
      fields: { waveZoom: 100, start: 441000, loopEnabled: false, loopStart: 100000, loopEnd: 200000 },
      window: [440691, 441573],
    },
  ];
  for (const { what, fields, window } of cases) assert.deepEqual(range(track({ buffer: audio, ...fields })), window, what);
});

test('the technical line gives duration rounded down, rate in kHz, channels and format', () => {
  const cases = [
    { audio: buffer(205.9, 44100, 2), format: 'WAV', line: '3:25 · 44.1 kHz · Stereo · WAV' },
    { audio: buffer(59.99, 48000, 1), format: 'MP3', line: '0:59 · 48.0 kHz · Mono · MP3' },
    { audio: buffer(1200, 96000, 2), format: 'FLAC', line: '20:00 · 96.0 kHz · Stereo · FLAC' },
    { audio: buffer(0.5, 8000, 1), format: 'OGG', line: '0:00 · 8.0 kHz · Mono · OGG' },
  ];
  for (const { audio, format, line } of cases) assert.equal(trackMetaLine(audio, format), line);
});

test('the Sample 0 line gives the trimmed milliseconds with two decimals', () => {
  assert.equal(trimText(0, 44100), '0.00 ms entfernt');
  assert.equal(trimText(2205, 44100), '50.00 ms entfernt');
  assert.equal(trimText(1, 48000), '0.02 ms entfernt');
  assert.equal(trimText(120000, 48000), '2500.00 ms entfernt');
});
