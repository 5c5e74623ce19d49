#include "decimator.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace brv::keyfinder {
namespace {

// The output rate must leave a transition band above `keep_hz` that ends before the folding
// point: aliases of whatever lies above (output rate − keep_hz) land above keep_hz.
constexpr double kMinOutputRateOverKept = 2.5;
// Transition width of a Blackman-windowed sinc is about 5.5 × rate / length; it stops at 74 dB.
constexpr double kBlackmanTransitionFactor = 5.5;

int decimation_factor(double input_rate, double keep_hz) {
  return std::max(1, static_cast<int>(std::floor(input_rate / (kMinOutputRateOverKept * keep_hz))));
}

// Windowed-sinc low-pass with its cutoff at the output's Nyquist frequency and a transition band
// reaching from keep_hz to (output rate − keep_hz), normalised to unit gain at 0 Hz.
std::vector<float> low_pass_taps(double input_rate, double output_rate, double keep_hz) {
  const double transition_hz = output_rate - 2 * keep_hz;
  // Odd, so that the filter is centred on a sample.
  const int length = static_cast<int>(std::ceil(kBlackmanTransitionFactor * input_rate / transition_hz)) | 1;
  const double cutoff = 0.5 * output_rate / input_rate;  // in cycles per input sample
  const double middle = (length - 1) / 2.0;
  std::vector<double> taps(length);
  for (int n = 0; n < length; ++n) {
    const double t = n - middle;
    const double sinc = t == 0 ? 2 * cutoff : std::sin(2 * std::numbers::pi * cutoff * t) / (std::numbers::pi * t);
    const double phase = 2 * std::numbers::pi * n / (length - 1);
    const double blackman = 0.42 - 0.5 * std::cos(phase) + 0.08 * std::cos(2 * phase);
    taps[n] = sinc * blackman;
  }
  double sum = 0;
  for (const double tap : taps) sum += tap;
  std::vector<float> normalised(length);
  std::transform(taps.begin(), taps.end(), normalised.begin(),
                 [sum](double tap) { return static_cast<float>(tap / sum); });
  return normalised;
}

}  // namespace

Decimator::Decimator(double input_rate, double keep_hz)
    : factor_(decimation_factor(input_rate, keep_hz)),
      output_rate_(input_rate / factor_),
      taps_(factor_ == 1 ? std::vector<float>{1.0f} : low_pass_taps(input_rate, output_rate_, keep_hz)),
      history_(2 * taps_.size(), 0.0f) {}

void Decimator::process(std::span<const float> input, std::vector<float>& output) {
  const std::size_t length = taps_.size();
  for (const float sample : input) {
    newest_ = newest_ + 1 == length ? 0 : newest_ + 1;
    history_[newest_] = sample;
    history_[newest_ + length] = sample;
    if (phase_ == 0) {
      const float* window = history_.data() + newest_ + 1;
      float sum = 0;
      for (std::size_t k = 0; k < length; ++k) sum += taps_[k] * window[k];
      output.push_back(sum);
    }
    phase_ = phase_ + 1 == factor_ ? 0 : phase_ + 1;
  }
}

}  // namespace brv::keyfinder
