#include "tone_profiles.h"

#include <cmath>
#include <initializer_list>

namespace brv::keyfinder {
namespace {

// The model, for a key with its tonic at pitch class 0:
// - how much each pitch class is played: every scale note once, plus the weight of each primary
//   triad (tonic, subdominant, dominant) it belongs to; the tonic triad weighs 2, since music
//   starts on it, returns to it and ends on it, the others 1. Minor keys take the natural minor
//   scale and add the raised leading tone at half weight, and their dominant is major (with the
//   leading tone) half the time and minor the other half;
// - each note played sounds with its first four partials at amplitude 1 / n, as the spectrum
//   shows them: partials 1, 2 and 4 on the note's own pitch class, partial 3 on its fifth. Higher
//   partials are weaker, vary most between instruments, and some lie between the semitones.
struct Triad {
  int root;
  int third;  // 3 or 4 semitones above the root; the fifth lies 7 above
  double weight;
};

constexpr int kPartials = 4;

PitchClassVector played_notes(const PitchClassVector& scale_weights, std::initializer_list<Triad> primary_triads) {
  PitchClassVector played = scale_weights;
  for (const Triad& triad : primary_triads) {
    for (const int pitch : {triad.root, triad.root + triad.third, triad.root + 7}) played[pitch % 12] += triad.weight;
  }
  return played;
}

PitchClassVector with_partials(const PitchClassVector& played) {
  PitchClassVector heard{};
  for (int note = 0; note < 12; ++note) {
    for (int partial = 1; partial <= kPartials; ++partial) {
      const int interval = static_cast<int>(std::lround(12 * std::log2(partial)));
      heard[(note + interval) % 12] += played[note] / partial;
    }
  }
  return heard;
}

}  // namespace

const PitchClassVector& major_profile() {
  static const PitchClassVector profile =
      with_partials(played_notes({1, 0, 1, 0, 1, 1, 0, 1, 0, 1, 0, 1}, {{0, 4, 2}, {5, 4, 1}, {7, 4, 1}}));
  return profile;
}

const PitchClassVector& minor_profile() {
  static const PitchClassVector profile = with_partials(
      played_notes({1, 0, 1, 1, 0, 1, 0, 1, 1, 0, 1, 0.5}, {{0, 3, 2}, {5, 3, 1}, {7, 4, 0.5}, {7, 3, 0.5}}));
  return profile;
}

}  // namespace brv::keyfinder
