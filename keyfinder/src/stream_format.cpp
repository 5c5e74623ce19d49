/*
 * Tests the sample rate first, so a stream wrong in both respects gets only the message about the
 * rate.
 */
#include "stream_format.h"

namespace brv::keyfinder {

std::string_view stream_format_problem(int sample_rate, int channels) {
  if (sample_rate < kMinSampleRate || sample_rate > kMaxSampleRate) {
    return "The sample rate must be from 8000 to 96000 Hz.";
  }
  if (channels < 1 || channels > kMaxChannels) return "The channel count must be 1 or 2.";
  return {};
}

}  // namespace brv::keyfinder
