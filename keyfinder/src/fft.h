#pragma once
// Iterative radix-2 fast Fourier transform of a fixed power-of-two size.
#include <complex>
#include <cstddef>
#include <vector>

namespace brv::keyfinder {

class Fft {
 public:
  explicit Fft(std::size_t size);  // size: a power of two

  std::size_t size() const { return size_; }

  // In place: data[k] becomes the sum over n of data[n] · e^(−2πi·k·n/size).
  void transform(std::vector<std::complex<double>>& data) const;

 private:
  std::size_t size_;
  std::vector<std::size_t> bit_reversed_;
  std::vector<std::complex<double>> twiddles_;  // e^(−2πi·k/size) for k < size / 2
};

}  // namespace brv::keyfinder
