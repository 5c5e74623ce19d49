#pragma once
// The streams the estimator accepts: the decoded file's own rate and one or two channels.
#include <string_view>

namespace brv::keyfinder {

inline constexpr int kMinSampleRate = 8000;
inline constexpr int kMaxSampleRate = 96000;
inline constexpr int kMaxChannels = 2;

// Why a stream of this rate and channel count cannot be analysed, or empty when it can.
std::string_view stream_format_problem(int sample_rate, int channels);

}  // namespace brv::keyfinder
