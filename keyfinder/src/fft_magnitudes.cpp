/*
 * Tapers a frame with a window computed once, transforms it and keeps the absolute values.
 */
#include "fft_magnitudes.h"

#include <cmath>
#include <complex>
#include <numbers>

namespace brv::keyfinder {

MagnitudeSpectrum::MagnitudeSpectrum(std::size_t size) : fft_(size), window_(size) {
  for (std::size_t n = 0; n < size; ++n) {
    window_[n] = 0.5 - 0.5 * std::cos(2 * std::numbers::pi * static_cast<double>(n) / static_cast<double>(size));
  }
}

std::vector<double> MagnitudeSpectrum::of(std::span<const float> frame) const {
  std::vector<std::complex<double>> buffer(size());
  // Reads size() samples, so the frame must be at least that long.
  for (std::size_t n = 0; n < size(); ++n) buffer[n] = window_[n] * frame[n];
  fft_.transform(buffer);
  // The input is real, so the bins above size / 2 would only mirror these.
  std::vector<double> magnitudes(size() / 2 + 1);
  for (std::size_t k = 0; k < magnitudes.size(); ++k) magnitudes[k] = std::abs(buffer[k]);
  return magnitudes;
}

}  // namespace brv::keyfinder
