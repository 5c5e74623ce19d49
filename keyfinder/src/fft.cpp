/*
 * Reorders the input by bit-reversed index, then merges ever longer sub-transforms in place until
 * one spans the whole vector. The constructor prepares the permutation and the roots of unity
 * once, and the transform only reads them, so one object serves any number of calls.
 */
#include "fft.h"

#include <bit>
#include <cmath>
#include <numbers>
#include <stdexcept>
#include <utility>

namespace brv::keyfinder {
namespace {

// Plain complex product: the library operator also handles infinities, through a slow call.
std::complex<double> times(std::complex<double> a, std::complex<double> b) {
  return {a.real() * b.real() - a.imag() * b.imag(), a.real() * b.imag() + a.imag() * b.real()};
}

}  // namespace

Fft::Fft(std::size_t size) : size_(size), bit_reversed_(size), twiddles_(size / 2) {
  // Zero is refused here as well, since it has no bit set.
  if (!std::has_single_bit(size)) throw std::invalid_argument("The transform size must be a power of two.");
  const int bits = std::countr_zero(size);
  for (std::size_t index = 0; index < size; ++index) {
    std::size_t reversed = 0;
    // With size 8, index 1 (001) maps to 4 (100).
    for (int bit = 0; bit < bits; ++bit) reversed |= ((index >> bit) & 1u) << (bits - 1 - bit);
    bit_reversed_[index] = reversed;
  }
  for (std::size_t k = 0; k < size / 2; ++k) {
    twiddles_[k] = std::polar(1.0, -2 * std::numbers::pi * static_cast<double>(k) / static_cast<double>(size));
  }
}

void Fft::transform(std::vector<std::complex<double>>& data) const {
  for (std::size_t index = 0; index < size_; ++index) {
    // The comparison swaps each pair once; without it the second visit would undo the first.
    if (index < bit_reversed_[index]) std::swap(data[index], data[bit_reversed_[index]]);
  }
  for (std::size_t span = 2; span <= size_; span *= 2) {
    const std::size_t half = span / 2;
    // The table holds roots for the full size, so a span of 4 in size 8 takes every second entry.
    const std::size_t twiddle_step = size_ / span;
    for (std::size_t start = 0; start < size_; start += span) {
      for (std::size_t k = 0; k < half; ++k) {
        const std::complex<double> odd = times(twiddles_[k * twiddle_step], data[start + k + half]);
        // Must come before the next line, which overwrites the even term read here.
        data[start + k + half] = data[start + k] - odd;
        data[start + k] += odd;
      }
    }
  }
}

}  // namespace brv::keyfinder
