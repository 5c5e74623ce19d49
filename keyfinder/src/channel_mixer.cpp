/*
 * Sums samples until every channel of a frame is in, then emits their mean; a partial frame waits
 * in the members.
 */
#include "channel_mixer.h"

namespace brv::keyfinder {

void ChannelMixer::mix(std::span<const float> interleaved, std::vector<float>& mono) {
  mono.clear();
  const float scale = 1.0f / static_cast<float>(channels_);
  for (const float sample : interleaved) {
    sum_ += sample;
    if (++filled_ < channels_) continue;
    mono.push_back(sum_ * scale);
    sum_ = 0;
    filled_ = 0;
  }
}

}  // namespace brv::keyfinder
