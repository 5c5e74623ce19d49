/*
 * Each read copies as many bytes as both the buffer and the unread rest allow, then advances
 * position_.
 */
#include "core/byte_source.h"

#include <algorithm>

namespace brv {

std::size_t MemoryByteSource::read(std::span<std::uint8_t> buffer) {
  std::size_t count = std::min(buffer.size(), bytes_.size() - position_);
  std::copy_n(bytes_.begin() + static_cast<std::ptrdiff_t>(position_), count, buffer.begin());
  position_ += count;
  return count;
}

}  // namespace brv
