#include "key_estimate.h"

#include <algorithm>
#include <cmath>

#include "chroma.h"
#include "key_ranking.h"

namespace brv::keyfinder {
namespace {

// Noise gives a nearly flat chroma whose ripples, however small, still correlate with some
// profile; they shrink with the amount of signal averaged, to a tonality of at most about
// 0.1 / sqrt(seconds) for white, pink or brown noise. A key is named only when the chroma stands
// out from flat by twice that, and by kMinTonality in any case, and fits its profile at least
// moderately.
constexpr double kNoiseTonalityOverOneSecond = 0.1;
constexpr double kNoiseSafetyFactor = 2;
constexpr double kMinTonality = 0.05;
constexpr double kMinCorrelation = 0.5;

double required_tonality(double signal_seconds) {
  return std::max(kMinTonality, kNoiseSafetyFactor * kNoiseTonalityOverOneSecond / std::sqrt(signal_seconds));
}

double tonality(const PitchClassVector& chroma) {
  double sum = 0, square = 0;
  for (const double value : chroma) {
    sum += value;
    square += value * value;
  }
  const double mean = sum / 12;
  if (mean <= 0) return 0;
  return std::sqrt(std::max(0.0, square / 12 - mean * mean)) / mean;
}

}  // namespace

KeyEstimate estimate_key(const FineProfile& profile, double signal_seconds) {
  if (signal_seconds <= 0) return {.name = std::string(kSilence)};
  const Chroma chroma = fold_to_semitones(profile);
  const KeyRanking ranking = rank_keys(chroma.bins);
  KeyEstimate estimate{.name = key_name(ranking.best),
                       .correlation = ranking.best.correlation,
                       .margin = ranking.best.correlation - ranking.runner_up.correlation,
                       .tonality = tonality(chroma.bins),
                       .tuning_cents = chroma.tuning_cents};
  if (estimate.tonality < required_tonality(signal_seconds) || estimate.correlation < kMinCorrelation) {
    estimate.name = kUnknown;
  }
  return estimate;
}

}  // namespace brv::keyfinder
