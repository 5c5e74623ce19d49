/*
 * Synthesizes the audio that the tests feed to the key finder: four-chord progressions of harmonic
 * tones, and white noise. A progression is summed in double precision into two mono buffers, one
 * for the chords and one for the bass, and only then mixed to float for one or two channels. Each
 * chord fills its own equal stretch of both buffers and fades in and out there. The output depends
 * on the arguments alone, so repeated runs get the same signal.
 */
#include "test_signals.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <numbers>

namespace brv::keyfinder::testing {
namespace {

constexpr int kPartials = 8;
constexpr double kPartialDecay = 0.7;  // amplitude of partial n: 0.7^(n − 1)
constexpr double kRampSeconds = 0.02;

struct Chord {
  std::array<int, 3> notes;  // semitones from the tonic in octave 4
  int bass;                  // semitones from the tonic two octaves down
};

constexpr std::array<Chord, 4> kMajorProgression{{{{0, 4, 7}, 0}, {{0, 5, 9}, 5}, {{-1, 2, 7}, 7}, {{4, 7, 12}, 0}}};
// The dominant is the same as in major: its -1 is the leading note, a semitone below the tonic and
// outside the natural minor scale.
constexpr std::array<Chord, 4> kMinorProgression{{{{0, 3, 7}, 0}, {{0, 5, 8}, 5}, {{-1, 2, 7}, 7}, {{3, 7, 12}, 0}}};

// Adds one harmonic tone, rising and falling over kRampSeconds at both ends, to `out` (mono).
void add_tone(std::vector<double>& out, std::size_t start, std::size_t length, double hz, double amplitude, int rate) {
  const std::size_t ramp = static_cast<std::size_t>(kRampSeconds * rate);
  for (int partial = 1; partial <= kPartials; ++partial) {
    const double partial_hz = hz * partial;
    // Stops short of half the sample rate, above which a partial would fold back as a false pitch.
    // At 8000 Hz the limit is 3600 Hz, so a 523 Hz tone keeps six partials.
    if (partial_hz > 0.45 * rate) break;
    const std::complex<double> step = std::polar(1.0, 2 * std::numbers::pi * partial_hz / rate);
    std::complex<double> phasor = std::polar(amplitude * std::pow(kPartialDecay, partial - 1), 0.7 * partial);
    for (std::size_t n = 0; n < length; ++n) {
      // Rises from 0 over the ramp, stays at 1 and falls to 1 / ramp at the last sample; at 44100
      // Hz the ramp is 882 samples.
      const double envelope = std::min({1.0, static_cast<double>(n) / ramp, static_cast<double>(length - n) / ramp});
      out[start + n] += envelope * phasor.imag();
      // Turning the phasor by a factor of magnitude 1 advances the phase without a sine call per
      // sample and keeps the amplitude, up to rounding.
      phasor *= step;
    }
  }
}

}  // namespace

std::vector<float> triad_progression(const Progression& progression) {
  const int rate = progression.sample_rate;
  const std::size_t chord_length = static_cast<std::size_t>(progression.chord_seconds * rate);
  const auto& chords = progression.minor ? kMinorProgression : kMajorProgression;
  // A MIDI note number with a fraction for the tuning: tonic 9 at +30 cents gives 69.3, and note
  // 69 is 440 Hz.
  const double tonic_note = 60 + progression.tonic + progression.tuning_cents / 100;
  const auto hz = [](double note) { return 440.0 * std::exp2((note - 69) / 12); };

  std::vector<double> upper(chords.size() * chord_length, 0.0);
  std::vector<double> bass(upper.size(), 0.0);
  for (std::size_t index = 0; index < chords.size(); ++index) {
    const std::size_t start = index * chord_length;
    for (const int note : chords[index].notes) add_tone(upper, start, chord_length, hz(tonic_note + note), 0.08, rate);
    add_tone(bass, start, chord_length, hz(tonic_note - 24 + chords[index].bass), 0.15, rate);
  }

  std::vector<float> out(upper.size() * progression.channels);
  for (std::size_t n = 0; n < upper.size(); ++n) {
    if (progression.channels == 1) {
      out[n] = static_cast<float>(upper[n] + bass[n]);
    } else {
      // Any count other than 1 is written as stereo, so channels must be 1 or 2. The mean of both
      // channels is 0.65 · (upper + bass), the mono signal scaled.
      out[2 * n] = static_cast<float>(0.8 * upper[n] + 0.4 * bass[n]);
      out[2 * n + 1] = static_cast<float>(0.5 * upper[n] + 0.9 * bass[n]);
    }
  }
  return out;
}

std::vector<float> white_noise(int sample_rate, int channels, double seconds, std::uint32_t seed) {
  // The cast cuts to whole frames before multiplying, so no channel is left short.
  std::vector<float> out(static_cast<std::size_t>(seconds * sample_rate) * channels);
  std::uint32_t state = seed;
  for (float& sample : out) {
    state = state * 1664525u + 1013904223u;
    // The upper 24 bits fit a float exactly and are the more random ones of such a generator. They
    // map to -0.3 to 0.3, an RMS of 0.3 / √3 ≈ 0.17.
    sample = static_cast<float>(state >> 8) / static_cast<float>(1u << 24) * 0.6f - 0.3f;
  }
  return out;
}

}  // namespace brv::keyfinder::testing
