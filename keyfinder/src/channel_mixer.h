#pragma once
// Interleaved frames to one signal: the mean of the channels.
#include <span>
#include <vector>

namespace brv::keyfinder {

class ChannelMixer {
 public:
  explicit ChannelMixer(int channels) : channels_(channels) {}

  // Replaces `mono` with one sample per frame completed by `interleaved`. A frame split between
  // two blocks is completed by the next one.
  void mix(std::span<const float> interleaved, std::vector<float>& mono);

 private:
  int channels_;
  int filled_ = 0;
  float sum_ = 0;
};

}  // namespace brv::keyfinder
