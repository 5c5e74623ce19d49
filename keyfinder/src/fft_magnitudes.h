#pragma once
// Magnitudes of the Hann-windowed spectrum of one frame, bins 0 to size / 2.
#include <span>
#include <vector>

#include "fft.h"

namespace brv::keyfinder {

class MagnitudeSpectrum {
 public:
  explicit MagnitudeSpectrum(std::size_t size);

  std::size_t size() const { return fft_.size(); }

  std::vector<double> of(std::span<const float> frame) const;

 private:
  Fft fft_;
  std::vector<double> window_;
};

}  // namespace brv::keyfinder
