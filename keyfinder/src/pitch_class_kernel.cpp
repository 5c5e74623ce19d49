#include "pitch_class_kernel.h"

#include <cmath>
#include <numbers>

#include "analysis_band.h"

namespace brv::keyfinder {
namespace {

// Weight over the band, in octaves from its lower edge: a Hann window across all five octaves.
// Sampled at the octaves of any one pitch class its values add up to the same sum for every
// pitch class, so folding favours none, while the band's abrupt edges would: a pitch class just
// below the band's top note collects more spectrum bins than the one at its bottom.
double band_weight(double octaves_above_low_edge) {
  const double sine = std::sin(std::numbers::pi * octaves_above_low_edge / kOctaves);
  return sine * sine;
}

}  // namespace

PitchClassKernel::PitchClassKernel(std::size_t fft_size, double sample_rate) {
  const double bin_hz = sample_rate / static_cast<double>(fft_size);
  const double c_hz = note_frequency(kLowestNote);
  for (std::size_t bin = 1; bin <= fft_size / 2; ++bin) {
    const double hz = static_cast<double>(bin) * bin_hz;
    if (hz < band_low_hz() || hz >= band_high_hz()) continue;
    const double position = kFineBins * std::log2(hz / c_hz);  // in fine bins above C2, may be negative
    const double lower = std::floor(position);
    const double upper_share = position - lower;
    const int fine = static_cast<int>(lower);
    const int below = ((fine % kFineBins) + kFineBins) % kFineBins;
    const double weight = band_weight(std::log2(hz / band_low_hz()));
    weights_.push_back({bin, below, weight * (1 - upper_share)});
    weights_.push_back({bin, (below + 1) % kFineBins, weight * upper_share});
  }
}

void PitchClassKernel::accumulate(const std::vector<double>& magnitudes, FineProfile& profile) const {
  for (const Weight& weight : weights_) profile[weight.fine_bin] += weight.weight * magnitudes[weight.spectrum_bin];
}

}  // namespace brv::keyfinder
