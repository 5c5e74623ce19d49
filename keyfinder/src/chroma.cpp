/*
 * Reads the signal's tuning from the fine profile first, then shifts every fine bin back by it
 * before rounding to a semitone.
 */
#include "chroma.h"

#include <cmath>
#include <complex>
#include <numbers>

namespace brv::keyfinder {
namespace {

constexpr double kCentsPerFineBin = 100.0 / kFineBinsPerSemitone;

double tuning_cents(const FineProfile& profile) {
  std::complex<double> mean;
  for (int bin = 0; bin < kFineBins; ++bin) {
    const double turn = static_cast<double>(bin % kFineBinsPerSemitone) / kFineBinsPerSemitone;
    mean += profile[bin] * std::polar(1.0, 2 * std::numbers::pi * turn);
  }
  // If all magnitude lies three fine bins above the semitones, the angle is 0.3 of a turn, which
  // gives 30 cents.
  return std::arg(mean) / (2 * std::numbers::pi) * 100.0;
}

}  // namespace

Chroma fold_to_semitones(const FineProfile& profile) {
  Chroma chroma;
  chroma.tuning_cents = tuning_cents(profile);
  for (int bin = 0; bin < kFineBins; ++bin) {
    const double semitones = (bin * kCentsPerFineBin - chroma.tuning_cents) / 100.0;
    const int nearest = static_cast<int>(std::floor(semitones + 0.5));
    // Bin 119 at tuning 0 lies at 11.9 semitones, rounds to 12 and wraps to C.
    chroma.bins[((nearest % 12) + 12) % 12] += profile[bin];
  }
  return chroma;
}

}  // namespace brv::keyfinder
