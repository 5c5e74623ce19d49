#pragma once
// Log-frequency kernel from a magnitude spectrum to a pitch-class profile of 10-cent bins.
#include <array>
#include <cstddef>
#include <vector>

namespace brv::keyfinder {

inline constexpr int kFineBinsPerSemitone = 10;
inline constexpr int kFineBins = 12 * kFineBinsPerSemitone;

// Magnitude per 10-cent step of the octave, all octaves of the band folded onto one; bin 0 is C
// of equal temperament with A4 = 440 Hz, bin 10 is C#, and so on.
using FineProfile = std::array<double, kFineBins>;

// Each spectrum bin inside the analysed band gives its magnitude, weighted by its place in the
// band (the middle octaves count most), to the two fine bins around its pitch, split linearly by
// distance in cents. A fine bin therefore collects a band of constant width in cents, wider in
// hertz the higher it lies (a constant-Q filter bank), and the split keeps each peak's centre in
// cents, which the tuning estimate reads.
class PitchClassKernel {
 public:
  PitchClassKernel(std::size_t fft_size, double sample_rate);

  void accumulate(const std::vector<double>& magnitudes, FineProfile& profile) const;

 private:
  struct Weight {
    std::size_t spectrum_bin;
    int fine_bin;
    double weight;
  };
  std::vector<Weight> weights_;
};

}  // namespace brv::keyfinder
