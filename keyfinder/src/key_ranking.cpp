/*
 * Correlates the chroma with the major and minor profiles turned to each tonic, and keeps the two
 * highest scores in a single pass. Correlation ignores overall level, so a long or loud signal
 * scores like a short or quiet one with the same distribution.
 */
#include "key_ranking.h"

#include <array>
#include <cmath>
#include <string_view>

#include "tone_profiles.h"

namespace brv::keyfinder {
namespace {

constexpr std::array<std::string_view, 12> kPitchClassNames{"C",  "C#", "D",  "D#", "E",  "F",
                                                            "F#", "G",  "G#", "A",  "A#", "B"};

double mean(const PitchClassVector& values) {
  double sum = 0;
  for (const double value : values) sum += value;
  return sum / 12;
}

// Pearson correlation of `chroma` with `profile` moved up by `tonic` semitones.
double correlation(const PitchClassVector& chroma, const PitchClassVector& profile, int tonic) {
  const double chroma_mean = mean(chroma);
  const double profile_mean = mean(profile);
  double cross = 0, chroma_square = 0, profile_square = 0;
  for (int pitch = 0; pitch < 12; ++pitch) {
    const double x = chroma[pitch] - chroma_mean;
    // For tonic 2 (D), pitch 2 reads profile entry 0 and pitch 0 reads entry 10; adding 12 keeps
    // the index from going negative.
    const double y = profile[(pitch - tonic + 12) % 12] - profile_mean;
    cross += x * y;
    chroma_square += x * x;
    profile_square += y * y;
  }
  const double scale = std::sqrt(chroma_square * profile_square);
  // An all-zero chroma has no variance; it scores 0 in every key instead of dividing by zero.
  return scale > 0 ? cross / scale : 0;
}

}  // namespace

KeyRanking rank_keys(const PitchClassVector& chroma) {
  // Correlations stop at −1, so the first two keys scored fill both places.
  constexpr KeyScore kNone{0, false, -2};  // below every correlation
  KeyRanking ranking{kNone, kNone};
  for (int tonic = 0; tonic < 12; ++tonic) {
    for (const bool minor : {false, true}) {
      const KeyScore score{tonic, minor, correlation(chroma, minor ? minor_profile() : major_profile(), tonic)};
      if (score.correlation > ranking.best.correlation) {
        // The old best must move down before it is overwritten.
        ranking.runner_up = ranking.best;
        ranking.best = score;
      } else if (score.correlation > ranking.runner_up.correlation) {
        ranking.runner_up = score;
      }
    }
  }
  return ranking;
}

std::string key_name(const KeyScore& key) {
  return std::string(kPitchClassNames[key.tonic]) + (key.minor ? " Minor" : " Major");
}

}  // namespace brv::keyfinder
