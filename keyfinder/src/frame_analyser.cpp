/*
 * Gates frames by their mean square, so that only those loud enough pass through spectrum and
 * kernel into the caller's profile.
 */
#include "frame_analyser.h"

namespace brv::keyfinder {
namespace {

constexpr double kSilentMeanSquare = 1e-8;  // (−80 dBFS)²

bool carries_signal(std::span<const float> frame) {
  double energy = 0;
  for (const float sample : frame) energy += static_cast<double>(sample) * sample;
  return energy >= kSilentMeanSquare * static_cast<double>(frame.size());
}

}  // namespace

FrameAnalyser::FrameAnalyser(std::size_t frame_size, double sample_rate)
    : spectrum_(frame_size), kernel_(frame_size, sample_rate) {}

bool FrameAnalyser::add(std::span<const float> frame, FineProfile& profile) const {
  // Leaving before the transform keeps the profile untouched, and the caller uses the result to
  // count frames.
  if (!carries_signal(frame)) return false;
  kernel_.accumulate(spectrum_.of(frame), profile);
  return true;
}

}  // namespace brv::keyfinder
