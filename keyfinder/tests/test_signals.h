#pragma once
// Generated test signals, interleaved 32-bit float.
#include <cstdint>
#include <vector>

namespace brv::keyfinder::testing {

struct Progression {
  int tonic = 0;  // pitch class, 0 = C
  bool minor = false;
  double tuning_cents = 0;
  int sample_rate = 44100;
  int channels = 1;
  double chord_seconds = 1.5;
};

// I–IV–V–I (i–iv–V–i in minor) around the tonic in octave 4: the tonic chord in root position,
// the subdominant in second and the dominant in first inversion, the closing tonic in first
// inversion, over the chords' roots two octaves down. Notes are harmonic tones with a timbre of
// their own; the two channels of a stereo signal mix chords and bass differently.
std::vector<float> triad_progression(const Progression& progression);

// Uniform white noise from a fixed seed, about −15 dBFS.
std::vector<float> white_noise(int sample_rate, int channels, double seconds, std::uint32_t seed);

}  // namespace brv::keyfinder::testing
