#pragma once
// One frame's contribution to the track's pitch-class profile.
#include <span>

#include "fft_magnitudes.h"
#include "pitch_class_kernel.h"

namespace brv::keyfinder {

class FrameAnalyser {
 public:
  FrameAnalyser(std::size_t frame_size, double sample_rate);

  // Adds the frame's pitch-class content to `profile` when the frame carries signal (is louder
  // than −80 dBFS); returns whether it did.
  bool add(std::span<const float> frame, FineProfile& profile) const;

 private:
  MagnitudeSpectrum spectrum_;
  PitchClassKernel kernel_;
};

}  // namespace brv::keyfinder
