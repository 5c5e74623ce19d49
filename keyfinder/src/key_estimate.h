#pragma once
// The verdict on a whole signal's pitch-class profile, with the evidence behind it.
#include <string>
#include <string_view>

#include "pitch_class_kernel.h"

namespace brv::keyfinder {

inline constexpr std::string_view kSilence = "Silence";
inline constexpr std::string_view kUnknown = "Unknown";

struct KeyEstimate {
  std::string name;         // a key name such as "C# Minor", or "Silence" or "Unknown"
  double correlation = 0;   // of the best key's tone profile with the chroma, −1 to 1
  double margin = 0;        // best correlation minus the runner-up's
  double tonality = 0;      // standard deviation of the chroma over its mean: 0 when flat
  double tuning_cents = 0;  // the signal's tuning relative to A4 = 440 Hz
};

// `signal_seconds`: how much signal (frames louder than silence, counted a hop each) makes up
// `profile`; none means silence.
KeyEstimate estimate_key(const FineProfile& profile, double signal_seconds);

}  // namespace brv::keyfinder
