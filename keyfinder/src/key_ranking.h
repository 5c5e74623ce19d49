#pragma once
// How well each of the 24 keys' tone profiles fits a chroma.
#include <string>

#include "chroma.h"

namespace brv::keyfinder {

struct KeyScore {
  int tonic = 0;  // pitch class, 0 = C
  bool minor = false;
  double correlation = 0;  // Pearson correlation of the key's profile with the chroma, −1 to 1
};

struct KeyRanking {
  KeyScore best;
  KeyScore runner_up;
};

// Ties go to the key met first in the order C Major, C Minor, C# Major, … B Minor.
KeyRanking rank_keys(const PitchClassVector& chroma);

// "C Major", "C# Minor", …: sharps only.
std::string key_name(const KeyScore& key);

}  // namespace brv::keyfinder
