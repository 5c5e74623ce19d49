#pragma once
// What a key sounds like to the chroma: the expected pitch-class content of music in C major and
// in C minor, built from a small model of tonal harmony played with harmonic tones.
#include "chroma.h"

namespace brv::keyfinder {

const PitchClassVector& major_profile();
const PitchClassVector& minor_profile();

}  // namespace brv::keyfinder
