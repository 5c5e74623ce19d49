#pragma once
// The pitches the chroma is built from: five octaves of semitones from C2 to B6, each with the
// half semitone either side, so that detuned notes at both ends still count.
#include <cmath>

namespace brv::keyfinder {

inline constexpr int kLowestNote = 36;  // C2 as a MIDI note number
inline constexpr int kOctaves = 5;

// Equal-tempered frequency of a (fractional) MIDI note number with A4 = 440 Hz.
inline double note_frequency(double note) { return 440.0 * std::exp2((note - 69.0) / 12.0); }

inline double band_low_hz() { return note_frequency(kLowestNote - 0.5); }
inline double band_high_hz() { return note_frequency(kLowestNote + 12 * kOctaves - 0.5); }

}  // namespace brv::keyfinder
