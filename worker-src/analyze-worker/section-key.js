// Chroma and key estimates of one tonal section.
import { KEY_PROFILE_TYPES, chromaIndex } from '../../desktop-dist/tonal-analysis.js';
import { readReleased, useAndFree, vectorValues, withVector } from './library.js';
import { recordedRuns } from './recorded-runs.js';

const FRAME = 4096;

function pitchProfile(essentia, frame, rate, reference) {
  return readReleased(essentia.Windowing(frame, true, FRAME, 'blackmanharris62'), ({ frame: windowed }) =>
    readReleased(essentia.Spectrum(windowed, FRAME), ({ spectrum }) =>
      readReleased(essentia.SpectralPeaks(spectrum, 1e-4, 3500, 60, 25, 'magnitude', rate), (peaks) =>
        readReleased(
          essentia.HPCP(peaks.frequencies, peaks.magnitudes, true, 500, 0, 3500, false, 25, false, 'unitMax', reference, rate, 12, 'cosine', 1),
          ({ hpcp }) => vectorValues(essentia, hpcp),
        ),
      ),
    ),
  );
}

// Mean pitch-class profile over the library's frames without overlap, from C; undefined
// without a frame. The first frame is centred on the section's first sample and the last one
// is zero-padded, so that every sample counts. The library leaves out frames of digital
// silence, which changes neither the profile's shape nor anything decided from it.
export function chroma(essentia, samples, rate, reference = 440) {
  return useAndFree(essentia.FrameGenerator(samples, FRAME, FRAME), (frames) => {
    const count = frames.size();
    if (count === 0) return undefined;
    const sums = new Array(12).fill(0);
    for (let index = 0; index < count; index += 1) {
      const bins = useAndFree(frames.get(index), (frame) => pitchProfile(essentia, frame, rate, reference));
      bins.forEach((value, bin) => (sums[chromaIndex(bin)] += value));
    }
    return sums.map((total) => total / count);
  });
}

// One estimate per key profile that ran; a failed profile is recorded in `errors` and skipped.
// `recordedRun` comes from recordedRuns (the benchmark's sequential worker of before passes
// none).
export function keyEstimates(essentia, samples, { segment, weight, start, rate, reference }, errors, recordedRun = recordedRuns(essentia)) {
  return withVector(essentia, samples, (signal) =>
    KEY_PROFILE_TYPES.flatMap((profile) => {
      const { value, error } = recordedRun(`key profile ${profile}`, () => {
        const result = essentia.KeyExtractor(signal, true, FRAME, 2048, 36, 3500, 60, 25, 0.2, profile, rate, 1e-4, reference, 'cosine', 'hann');
        return readReleased(result, ({ key, scale, strength }) => ({ key, scale, strength, segment, profile, weight }));
      });
      if (error === undefined) return [value];
      errors.push({ start, profile, message: error });
      return [];
    }),
  );
}
