/*
 * Runs each block through mixer, decimator and slicer, and adds every completed frame with signal
 * to a running profile. All state of a detection sits in one Stream, which initialize replaces as
 * a whole. An estimate works on a copy of the profile, so it can be asked for at any point between
 * blocks.
 */
#include "key_finder_interface.h"

#include <bit>
#include <cmath>
#include <stdexcept>
#include <vector>

#include "analysis_band.h"
#include "channel_mixer.h"
#include "decimator.h"
#include "frame_analyser.h"
#include "frame_slicer.h"
#include "stream_format.h"

namespace brv::keyfinder {
namespace {

// Frames long enough for spectrum bins of at most one hertz, so that neighbouring semitones of
// the lowest octave (4 Hz apart at C2) stay apart; a quarter frame between frame starts.
FrameSlicer slicer_for(double sample_rate) {
  // 44100 Hz decimated by 8 gives 5512.5 Hz, rounded up to 8192 samples: frames of about 1.49 s
  // and bins of about 0.67 Hz.
  const std::size_t size = std::bit_ceil(static_cast<std::size_t>(std::ceil(sample_rate)));
  return FrameSlicer(size, size / 4);
}

}  // namespace

struct KeyFinderInterface::Stream {
  Stream(int sample_rate, int channels)
      : mixer(channels),
        decimator(sample_rate, band_high_hz()),
        slicer(slicer_for(decimator.output_rate())),
        analyser(slicer.size(), decimator.output_rate()) {}

  // Members are initialised in this order: the slicer needs the decimator's output rate, and the
  // analyser needs both.
  ChannelMixer mixer;
  Decimator decimator;
  FrameSlicer slicer;
  FrameAnalyser analyser;
  FineProfile profile{};
  std::size_t active_frames = 0;
  std::vector<float> mono;
  std::vector<float> decimated;
};

KeyFinderInterface::KeyFinderInterface() = default;
// Defined here because destroying the unique_ptr needs the complete Stream.
KeyFinderInterface::~KeyFinderInterface() = default;

void KeyFinderInterface::initialize(int sample_rate, int channels) {
  const std::string_view problem = stream_format_problem(sample_rate, channels);
  // Throws before the assignment, so a rejected format leaves an earlier detection as it was.
  if (!problem.empty()) throw std::invalid_argument(std::string(problem));
  stream_ = std::make_unique<Stream>(sample_rate, channels);
}

KeyFinderInterface::Stream& KeyFinderInterface::started() const {
  if (!stream_) throw std::logic_error("The key finder has not been initialized.");
  return *stream_;
}

void KeyFinderInterface::feedAudioData(std::span<const float> interleaved) {
  Stream& stream = started();
  stream.mixer.mix(interleaved, stream.mono);
  // The decimator appends, so without this the slicer would receive earlier blocks again.
  stream.decimated.clear();
  stream.decimator.process(stream.mono, stream.decimated);
  stream.slicer.push(stream.decimated, [&stream](std::span<const float> frame) {
    if (stream.analyser.add(frame, stream.profile)) ++stream.active_frames;
  });
}

std::string KeyFinderInterface::finalDetection() const { return estimate().name; }

KeyEstimate KeyFinderInterface::estimate() const {
  const Stream& stream = started();
  // The padded tail goes into this copy only; later blocks may still complete that frame.
  FineProfile profile = stream.profile;
  std::size_t active_frames = stream.active_frames;
  const std::vector<float> tail = stream.slicer.tail();
  if (!tail.empty() && stream.analyser.add(tail, profile)) ++active_frames;
  // Frames overlap by three quarters, so each counts as one hop; full lengths would count the same
  // audio up to four times.
  const double hop_seconds = static_cast<double>(stream.slicer.hop()) / stream.decimator.output_rate();
  return estimate_key(profile, static_cast<double>(active_frames) * hop_seconds);
}

}  // namespace brv::keyfinder
