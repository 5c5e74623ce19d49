#pragma once
// Cuts a signal into overlapping frames: `size` samples each, the next starting `hop` samples
// later, the first at the signal's first sample.
#include <cstddef>
#include <functional>
#include <span>
#include <vector>

namespace brv::keyfinder {

class FrameSlicer {
 public:
  using FrameHandler = std::function<void(std::span<const float> frame)>;

  FrameSlicer(std::size_t size, std::size_t hop);

  std::size_t size() const { return size_; }
  std::size_t hop() const { return hop_; }

  // Hands every frame completed by `samples` to `on_frame`, in time order.
  void push(std::span<const float> samples, const FrameHandler& on_frame);

  // The frame that would start next, zero-padded after the last sample, when some samples
  // belong to no complete frame yet; otherwise an empty vector.
  std::vector<float> tail() const;

 private:
  std::size_t size_;
  std::size_t hop_;
  // The last size_ samples, written twice so that they always lie contiguous in time order at
  // ring_[newest_ + 1 .. newest_ + size_].
  std::vector<float> ring_;
  std::size_t newest_;
  std::size_t pushed_ = 0;
  std::size_t next_frame_end_;
  std::size_t covered_ = 0;  // samples up to the end of the last complete frame
};

}  // namespace brv::keyfinder
