/*
 * Sends pure tones through a decimator and compares the output's peak with the input amplitude of
 * 1. Tones in the band must survive, and tones that would fold into it must nearly vanish.
 */
#include "decimator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "analysis_band.h"

namespace brv::keyfinder {
namespace {

// Peak amplitude of the decimated tone, after the filter has settled.
double decimated_amplitude(int sample_rate, double hz) {
  Decimator decimator(sample_rate, band_high_hz());
  std::vector<float> tone(2 * sample_rate);
  for (std::size_t n = 0; n < tone.size(); ++n) {
    tone[n] = static_cast<float>(std::sin(2 * std::numbers::pi * hz * n / sample_rate));
  }
  std::vector<float> output;
  decimator.process(tone, output);
  double peak = 0;
  // Skips the first of two seconds, where the filter's history still holds its initial zeros.
  for (std::size_t n = output.size() / 2; n < output.size(); ++n) peak = std::max(peak, std::abs(double{output[n]}));
  return peak;
}

TEST(Decimator, KeepsTheBandAndStopsWhatWouldFoldIntoIt) {
  for (const int rate : {22050, 44100, 48000, 96000}) {
    SCOPED_TRACE(rate);
    const Decimator decimator(rate, band_high_hz());
    EXPECT_GE(decimator.output_rate(), 2.5 * band_high_hz());
    // Flooring the factor can at most double the output rate over its lower bound, hence 5 against
    // 2.5.
    EXPECT_LT(decimator.output_rate(), 5 * band_high_hz());
    for (const double kept : {100.0, 1000.0, band_high_hz()}) {
      EXPECT_NEAR(decimated_amplitude(rate, kept), 1, 0.01) << kept;
    }
    // Folds to just below the band's top, and from higher up into its middle.
    for (const double folding : {decimator.output_rate() - 0.95 * band_high_hz(), decimator.output_rate() + 1000}) {
      // At 44100 Hz the output rate is 5512.5 Hz, so a tone at 6512.5 Hz would fold to 1000 Hz.
      EXPECT_LT(decimated_amplitude(rate, folding), 1e-3) << folding;
    }
  }
}

TEST(Decimator, LowRatesPassUnchanged) {
  // 8000 Hz is about 1.6 times the minimum output rate, which floors to a factor of 1 and a single
  // unit tap.
  const Decimator decimator(8000, band_high_hz());
  EXPECT_EQ(decimator.factor(), 1);
  EXPECT_NEAR(decimated_amplitude(8000, 3000), 1, 1e-6);
}

}  // namespace
}  // namespace brv::keyfinder
