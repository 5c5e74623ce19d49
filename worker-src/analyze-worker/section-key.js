// Chroma and key estimates of one tonal section.
import { KEY_PROFILE_TYPES, chromaIndex } from '../../desktop-dist/tonal-analysis.js';
import { errorText, readReleased, vectorValues, withVector } from './library.js';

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

// Mean pitch-class profile over whole frames without overlap, from C; undefined without a frame.
// The frames are cut here rather than by the library's frame generator, which drops silent
// frames and centres the first frame on the first sample: every frame counts in the mean.
export function chroma(essentia, samples, rate, reference = 440) {
  const frames = Math.floor(samples.length / FRAME);
  if (frames === 0) return undefined;
  const sums = new Array(12).fill(0);
  for (let index = 0; index < frames; index += 1) {
    const frame = samples.subarray(index * FRAME, (index + 1) * FRAME);
    const bins = withVector(essentia, frame, (vector) => pitchProfile(essentia, vector, rate, reference));
    bins.forEach((value, bin) => (sums[chromaIndex(bin)] += value));
  }
  return sums.map((total) => total / frames);
}

// One estimate per key profile that ran; a failed profile is recorded in `errors` and skipped.
export function keyEstimates(essentia, samples, { segment, weight, start, rate, reference }, errors) {
  return withVector(essentia, samples, (signal) =>
    KEY_PROFILE_TYPES.flatMap((profile) => {
      try {
        const result = essentia.KeyExtractor(signal, true, FRAME, 2048, 36, 3500, 60, 25, 0.2, profile, rate, 1e-4, reference, 'cosine', 'hann');
        return [readReleased(result, ({ key, scale, strength }) => ({ key, scale, strength, segment, profile, weight }))];
      } catch (error) {
        errors.push({ start, profile, message: errorText(error, essentia) });
        return [];
      }
    }),
  );
}
