// The chroma of a tonal section in node, with the real analysis library: its frames are the
// library's frame generator's, and every frame and the frame list are freed.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { errorText } from '../../worker-src/analyze-worker/library.js';
import { chroma } from '../../worker-src/analyze-worker/section-key.js';
import { clickTrackWithChords } from './support/analysis-signals.mjs';
import { loadEssentia, watchLibrary } from './support/essentia-node.mjs';

const essentia = loadEssentia();
const rate = 44100;

// The samples from `start` on in a frame of 4096, zero outside the section.
function frameFrom(samples, start) {
  const frame = new Float32Array(4096);
  for (let index = Math.max(0, -start); index < 4096 && start + index < samples.length; index += 1) frame[index] = samples[start + index];
  return frame;
}

test('the chroma frames follow the frame generator: the first centred on sample 0, the last zero-padded', () => {
  const music = clickTrackWithChords({ seconds: 1, bpm: 120, tonic: 0, mode: 'Major' });
  // 6000 samples hold one whole frame and a rest; 8192 hold two whole frames.
  const cases = [
    { length: 6000, starts: [-2048, 2048] },
    { length: 8192, starts: [-2048, 2048, 6144] },
  ];
  for (const { length, starts } of cases) {
    const samples = music.subarray(0, length);
    const windowed = [];
    const { library, leaked } = watchLibrary(essentia, (name, args) => {
      if (name === 'Windowing') windowed.push(Float32Array.from(essentia.vectorToArray(args[0])));
      return null;
    });
    const profile = chroma(library, samples, rate);
    assert.deepEqual(windowed, starts.map((start) => frameFrom(samples, start)), `${length} samples: frames`);
    assert.equal(profile.length, 12);
    assert.ok(Math.max(...profile) > 0, `${length} samples: a profile`);
    assert.equal(leaked(), 0, `${length} samples: library objects left unfreed`);
  }
});

test('a library failure in a later frame frees every frame and the list and reaches the caller', () => {
  let profiles = 0;
  // A profile size the library refuses, in the second frame.
  const { library, leaked } = watchLibrary(essentia, (name, args) => (name === 'HPCP' && ++profiles === 2 ? args.with(12, 13) : null));
  const samples = clickTrackWithChords({ seconds: 1, bpm: 120, tonic: 0, mode: 'Major' });
  assert.throws(
    () => chroma(library, samples, rate),
    (failure) => errorText(failure, essentia).startsWith('HPCP: The'),
  );
  assert.equal(leaked(), 0, 'library objects left unfreed');
});

test('without a frame there is no chroma, and the list is freed', () => {
  let freed = false;
  const noFrames = { FrameGenerator: () => ({ size: () => 0, delete: () => (freed = true) }) };
  assert.equal(chroma(noFrames, new Float32Array(10), rate), undefined);
  assert.ok(freed);
});
