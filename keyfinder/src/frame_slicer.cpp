/*
 * Keeps the latest samples in a doubled ring and hands out a view of it whenever the next frame
 * end is reached.
 */
#include "frame_slicer.h"

#include <algorithm>

namespace brv::keyfinder {

// Starting at the last slot makes the first sample land in slot 0.
FrameSlicer::FrameSlicer(std::size_t size, std::size_t hop)
    : size_(size), hop_(hop), ring_(2 * size, 0.0f), newest_(size - 1), next_frame_end_(size) {}

void FrameSlicer::push(std::span<const float> samples, const FrameHandler& on_frame) {
  for (const float sample : samples) {
    newest_ = newest_ + 1 == size_ ? 0 : newest_ + 1;
    ring_[newest_] = sample;
    ring_[newest_ + size_] = sample;
    if (++pushed_ < next_frame_end_) continue;
    on_frame(std::span<const float>(ring_.data() + newest_ + 1, size_));
    covered_ = pushed_;
    next_frame_end_ += hop_;
  }
}

std::vector<float> FrameSlicer::tail() const {
  if (pushed_ == covered_) return {};
  // With size 8, hop 2 and 11 samples pushed, frames ended at 8 and 10; the next starts at 4 and
  // has 7 samples.
  const std::size_t start = next_frame_end_ - size_;
  const std::size_t available = pushed_ - start;
  std::vector<float> frame(size_, 0.0f);
  const float* last = ring_.data() + newest_ + 1 + size_;  // one past the newest sample
  std::copy(last - available, last, frame.begin());
  return frame;
}

}  // namespace brv::keyfinder
