#pragma once
// Low-pass filter and decimation: keeps every factor-th sample of a signal after removing what
// would fold back into the analysed band. The chroma needs nothing above about 2 kHz, so rates
// above 10 kHz shrink to 5 to 8 kHz before any spectrum is taken.
#include <span>
#include <vector>

namespace brv::keyfinder {

class Decimator {
 public:
  // `keep_hz`: the highest frequency that must come through unharmed.
  Decimator(double input_rate, double keep_hz);

  double output_rate() const { return output_rate_; }
  int factor() const { return factor_; }

  // Appends the decimated samples produced by `input` to `output`; the filter's state carries
  // over from call to call, so the output does not depend on how the input is split.
  void process(std::span<const float> input, std::vector<float>& output);

 private:
  int factor_;
  double output_rate_;
  std::vector<float> taps_;
  // The last taps_.size() inputs, written twice so that they always lie contiguous in time order
  // at history_[newest_ + 1 .. newest_ + taps_.size()].
  std::vector<float> history_;
  std::size_t newest_ = 0;
  int phase_ = 0;
};

}  // namespace brv::keyfinder
