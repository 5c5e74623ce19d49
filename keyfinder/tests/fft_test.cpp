/*
 * Checks the transform against a directly evaluated Fourier sum for sizes from 1 to 64, and checks
 * that sizes which are not powers of two are refused on construction.
 */
#include "fft.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <stdexcept>

namespace brv::keyfinder {
namespace {

TEST(Fft, AgreesWithTheDefiningSum) {
  for (const std::size_t size : {std::size_t{1}, std::size_t{2}, std::size_t{8}, std::size_t{64}}) {
    std::vector<std::complex<double>> data(size);
    for (std::size_t n = 0; n < size; ++n) data[n] = {std::sin(1.3 * n + 0.2), std::cos(0.7 * n * n)};
    std::vector<std::complex<double>> expected(size);
    for (std::size_t k = 0; k < size; ++k) {
      for (std::size_t n = 0; n < size; ++n) {
        // The exponent is negative and the sum is not scaled, so the transform has to be the
        // forward one without a 1/size factor.
        expected[k] += data[n] * std::polar(1.0, -2 * std::numbers::pi * static_cast<double>(k * n) / size);
      }
    }
    Fft(size).transform(data);
    for (std::size_t k = 0; k < size; ++k) {
      EXPECT_LT(std::abs(data[k] - expected[k]), 1e-9) << "size " << size << ", bin " << k;
    }
  }
}

TEST(Fft, RefusesSizesThatAreNotPowersOfTwo) {
  // Zero needs a refusal of its own, since the usual test n & (n - 1) == 0 holds for it too.
  for (const std::size_t size : {std::size_t{0}, std::size_t{12}, std::size_t{1000}}) {
    EXPECT_THROW(Fft{size}, std::invalid_argument) << size;
  }
}

}  // namespace
}  // namespace brv::keyfinder
