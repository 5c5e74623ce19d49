#pragma once
// Our key estimator, fed progressively: initialize with the stream's format, feed it the
// interleaved samples block by block, then ask for the key. It keeps no audio beyond one block
// and one analysis frame, so its memory does not grow with the track.
//
// The chain: channels averaged → low-pass and decimation to 5–10 kHz → Hann-windowed frames of
// 1 to 2 s (spectrum bins of at most 1 Hz), a quarter frame apart → magnitude spectrum → log-frequency
// kernel over five octaves (C2 to B6) folded into 10-cent pitch-class bins, summed over every
// frame with signal → tuning estimate and 12-bin chroma → correlation with major and minor tone
// profiles in all 24 keys.
#include <memory>
#include <span>
#include <string>

#include "key_estimate.h"

namespace brv::keyfinder {

class KeyFinderInterface {
 public:
  KeyFinderInterface();
  ~KeyFinderInterface();

  // Starts a new detection for this format; throws std::invalid_argument for a rate outside
  // 8000–96000 Hz or a channel count other than 1 or 2.
  void initialize(int sample_rate, int channels);

  // One block of interleaved samples; the result does not depend on how the signal is split
  // into blocks. This and the two calls below throw std::logic_error before initialize.
  void feedAudioData(std::span<const float> interleaved);

  // The key of everything fed so far: a key name, "Silence" or "Unknown". Feeding may go on.
  std::string finalDetection() const;

  // The same decision with its evidence.
  KeyEstimate estimate() const;

 private:
  struct Stream;
  Stream& started() const;
  std::unique_ptr<Stream> stream_;
};

}  // namespace brv::keyfinder
