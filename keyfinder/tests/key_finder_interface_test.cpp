/*
 * Runs the detector end to end on generated signals and compares names, tunings and scores. Most
 * tests go through estimate_of, which initializes a new finder, feeds it the signal whole or in
 * blocks and returns its estimate, so no state passes from one run to the next. The parameterized
 * suite unpacks an index into a key, a tuning, a format and a way of feeding. The other tests
 * cover block borders, restarting, silence, noise, refused formats and calls made before
 * initialize.
 */
#include "key_finder_interface.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>
#include <string>
#include <vector>

#include "key_ranking.h"
#include "test_signals.h"

namespace brv::keyfinder {
namespace {

using testing::Progression;

// Feeds `signal` in blocks of `block_frames` frames (all at once for 0).
KeyEstimate estimate_of(const std::vector<float>& signal, int sample_rate, int channels, std::size_t block_frames = 0) {
  KeyFinderInterface finder;
  finder.initialize(sample_rate, channels);
  // Counted in samples, because the signal is interleaved. An empty signal fed at once gives a
  // step of 0, which is harmless only because the loop is then never entered.
  const std::size_t block = block_frames == 0 ? signal.size() : block_frames * channels;
  for (std::size_t start = 0; start < signal.size(); start += block) {
    // The last block may be shorter, and a subspan reaching past the end would be undefined
    // behaviour, so its count is cut to what is left.
    finder.feedAudioData(std::span(signal).subspan(start, std::min(block, signal.size() - start)));
  }
  // Holds both ways of asking for the key to the same answer in each run. It cannot be an ASSERT,
  // which needs a function returning void.
  EXPECT_EQ(finder.finalDetection(), finder.estimate().name);
  return finder.estimate();
}

// A count of frames, not samples; estimate_of multiplies it by the channels.
std::size_t five_seconds(int sample_rate) { return static_cast<std::size_t>(5 * sample_rate); }

// Every key with both tunings; rates, channel counts and feeding vary across the keys so that
// each combination of the three occurs.
struct KeyCase {
  Progression progression;
  // The progressions here last 4 · 1.5 = 6 seconds, so this feeds one block of five seconds and
  // one of one second.
  bool five_second_blocks;
};

constexpr int kSampleRates[] = {8000, 22050, 44100, 48000, 88200, 96000};

// Unpacks an index from 0 to 47. Index 31 gives tonic 31 / 4 = 7, minor (15 is odd), +30 cents (31
// is odd), rate number 31 % 6 = 1 or 22050 Hz, two channels (31 / 6 = 5 is odd) and one block (31
// / 12 = 2 is even). Rate, channels and feeding repeat after 24 indices, so each of their 6 · 2 ·
// 2 combinations occurs twice.
KeyCase key_case(int index) {
  Progression progression{.tonic = index / 4,
                          .minor = index / 2 % 2 == 1,
                          .tuning_cents = index % 2 == 0 ? -30.0 : 30.0,
                          .sample_rate = kSampleRates[index % 6],
                          .channels = 1 + index / 6 % 2};
  return {progression, index / 12 % 2 == 1};
}

class KeyOfProgression : public ::testing::TestWithParam<int> {};

TEST_P(KeyOfProgression, NamesTheKeyAndItsTuning) {
  const auto [progression, five_second_blocks] = key_case(GetParam());
  const KeyEstimate estimate =
      estimate_of(testing::triad_progression(progression), progression.sample_rate, progression.channels,
                  five_second_blocks ? five_seconds(progression.sample_rate) : 0);
  EXPECT_EQ(estimate.name, key_name({progression.tonic, progression.minor}));
  // The two tunings lie 60 cents apart, so a tolerance of 5 also rejects a wrong sign or an
  // estimate stuck at 0.
  EXPECT_NEAR(estimate.tuning_cents, progression.tuning_cents, 5);
}

// GoogleTest accepts only letters, digits and underscores in these names, so '#' and spaces are
// replaced and the sign of the tuning is spelled out. Index 31 becomes
// G_Minor_plus30c_22050_stereo_one_block.
std::string key_case_name(const ::testing::TestParamInfo<int>& info) {
  const auto [progression, five_second_blocks] = key_case(info.param);
  std::string name = key_name({progression.tonic, progression.minor});
  std::replace(name.begin(), name.end(), '#', 's');
  std::replace(name.begin(), name.end(), ' ', '_');
  return name + (progression.tuning_cents < 0 ? "_minus30c_" : "_plus30c_") + std::to_string(progression.sample_rate) +
         (progression.channels == 1 ? "_mono" : "_stereo") + (five_second_blocks ? "_5s_blocks" : "_one_block");
}

// 12 tonics · 2 modes · 2 tunings make 48 cases; the upper end of Range is excluded.
INSTANTIATE_TEST_SUITE_P(AllKeys, KeyOfProgression, ::testing::Range(0, 48), key_case_name);

TEST(KeyFinderInterface, SplittingTheInputChangesNothing) {
  const Progression progression{.tonic = 9, .minor = true, .tuning_cents = 12, .sample_rate = 44100, .channels = 2};
  const std::vector<float> signal = testing::triad_progression(progression);
  const KeyEstimate whole = estimate_of(signal, 44100, 2);
  ASSERT_EQ(whole.name, "A Minor");
  // Blocks of 997 frames end at shifting places relative to any power-of-two window, and blocks of
  // one frame leave all gathering of input to the finder.
  for (const std::size_t block_frames : {five_seconds(44100), std::size_t{4096}, std::size_t{997}, std::size_t{1}}) {
    SCOPED_TRACE(block_frames);
    const KeyEstimate split = estimate_of(signal, 44100, 2, block_frames);
    EXPECT_EQ(split.name, whole.name);
    // Compared exactly, not within a tolerance: a block border must not change even the last bit
    // of a score.
    EXPECT_EQ(split.correlation, whole.correlation);
    EXPECT_EQ(split.margin, whole.margin);
    EXPECT_EQ(split.tonality, whole.tonality);
    EXPECT_EQ(split.tuning_cents, whole.tuning_cents);
  }
}

TEST(KeyFinderInterface, AFrameSplitBetweenBlocksCountsOnce) {
  const Progression progression{.tonic = 2, .sample_rate = 22050, .channels = 2};
  const std::vector<float> signal = testing::triad_progression(progression);
  KeyFinderInterface finder;
  finder.initialize(22050, 2);
  // That is 6172 whole frames and one sample over. The finder has to hold this sample until the
  // next call, or every later sample would be paired with the wrong neighbour.
  const std::size_t odd_split = 12345;  // ends between the two samples of a frame
  finder.feedAudioData(std::span(signal).first(odd_split));
  finder.feedAudioData(std::span(signal).subspan(odd_split));
  const KeyEstimate whole = estimate_of(signal, 22050, 2);
  EXPECT_EQ(finder.estimate().name, "D Major");
  EXPECT_EQ(finder.estimate().correlation, whole.correlation);
}

TEST(KeyFinderInterface, InitializeStartsAFreshDetection) {
  const Progression c_major{.sample_rate = 48000};
  const Progression f_sharp_minor{.tonic = 6, .minor = true, .sample_rate = 48000};
  KeyFinderInterface finder;
  finder.initialize(48000, 1);
  finder.feedAudioData(testing::triad_progression(f_sharp_minor));
  finder.initialize(48000, 1);
  finder.feedAudioData(testing::triad_progression(c_major));
  const KeyEstimate fresh = estimate_of(testing::triad_progression(c_major), 48000, 1);
  EXPECT_EQ(finder.finalDetection(), "C Major");
  // The score must equal that of a new finder exactly, which shows a leftover of the first signal
  // even where the name would still come out right.
  EXPECT_EQ(finder.estimate().correlation, fresh.correlation);
}

TEST(KeyFinderInterface, NoSignalIsSilence) {
  std::vector<float> far_below(3 * 44100);  // a 440 Hz tone at −100 dBFS
  for (std::size_t n = 0; n < far_below.size(); ++n) {
    far_below[n] = static_cast<float>(1e-5 * std::sin(2 * std::numbers::pi * 440 * n / 44100));
  }
  // With the empty signal estimate_of makes no feeding call at all, so detection follows directly
  // on initialize.
  const std::pair<const char*, std::vector<float>> cases[] = {
      {"nothing fed", {}}, {"digital silence", std::vector<float>(3 * 44100)}, {"a tone at −100 dBFS", far_below}};
  for (const auto& [label, signal] : cases) {
    SCOPED_TRACE(label);
    EXPECT_EQ(estimate_of(signal, 44100, 1).name, "Silence");
  }
}

struct NoiseCase {
  int sample_rate;
  int channels;
  double seconds;
};

TEST(KeyFinderInterface, NoiseIsUnknownAndShowsNoTonality) {
  // The limit for noise is taken from a musical signal, so it follows the scale of the tonality
  // value instead of fixing a number.
  const double music_tonality = estimate_of(testing::triad_progression({}), 44100, 1).tonality;
  for (const NoiseCase& noise : {NoiseCase{8000, 1, 0.5}, NoiseCase{44100, 2, 6}, NoiseCase{96000, 1, 3}}) {
    SCOPED_TRACE(::testing::Message() << noise.sample_rate << " Hz, " << noise.seconds << " s");
    const KeyEstimate estimate = estimate_of(testing::white_noise(noise.sample_rate, noise.channels, noise.seconds, 7),
                                             noise.sample_rate, noise.channels);
    EXPECT_EQ(estimate.name, "Unknown");
    EXPECT_LT(estimate.tonality, music_tonality / 4);
  }
}

TEST(KeyFinderInterface, RefusesFormatsOutsideTheAcceptedRange) {
  KeyFinderInterface finder;
  // Each pair breaks a single limit, by one step where a rate is refused, so no refusal can hide
  // behind another.
  for (const auto& [rate, channels] :
       {std::pair{7999, 1}, std::pair{96001, 2}, std::pair{44100, 0}, std::pair{44100, 3}}) {
    EXPECT_THROW(finder.initialize(rate, channels), std::invalid_argument) << rate << " Hz, " << channels;
  }
  // The finder that has just thrown is used again: a refused format must not keep it from
  // accepting a good one.
  for (const auto& [rate, channels] : {std::pair{8000, 1}, std::pair{96000, 2}}) {
    EXPECT_NO_THROW(finder.initialize(rate, channels)) << rate << " Hz, " << channels;
  }
}

// All three calls go to one finder, so a call that initialized it as a side effect would make a
// later expectation fail.
TEST(KeyFinderInterface, EveryCallNeedsInitializeFirst) {
  KeyFinderInterface finder;
  const std::vector<float> block(100);
  EXPECT_THROW(finder.feedAudioData(block), std::logic_error);
  EXPECT_THROW(finder.finalDetection(), std::logic_error);
  EXPECT_THROW(finder.estimate(), std::logic_error);
}

}  // namespace
}  // namespace brv::keyfinder
