#pragma once
// Twelve semitone bins from the fine profile, centred on the signal's own tuning.
#include <array>

#include "pitch_class_kernel.h"

namespace brv::keyfinder {

using PitchClassVector = std::array<double, 12>;  // C, C#, D, … B

struct Chroma {
  PitchClassVector bins{};
  double tuning_cents = 0;  // offset of the signal's semitone grid from A4 = 440 Hz, −50 to 50
};

// The tuning is the circular mean of the profile over one semitone (where, between two equal-
// tempered semitones, the magnitude gathers); each semitone then takes the fine bins within half
// a semitone of its detuned centre.
Chroma fold_to_semitones(const FineProfile& profile);

}  // namespace brv::keyfinder
