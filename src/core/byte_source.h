#pragma once
// A raw request body, read once from its start to its end. The platform hands the body over
// as it holds it, unread, so that a large export is never copied into the host on its way
// to the disk.
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace brv {

class ByteSource {
 public:
  virtual ~ByteSource() = default;
  // Fills the front of buffer and answers how many bytes it wrote; 0 only at the end.
  // A failure throws std::runtime_error with the reason.
  virtual std::size_t read(std::span<std::uint8_t> buffer) = 0;
};

// A body already in memory (small bodies, tests).
class MemoryByteSource final : public ByteSource {
 public:
  explicit MemoryByteSource(std::vector<std::uint8_t> bytes) : bytes_(std::move(bytes)) {}
  std::size_t read(std::span<std::uint8_t> buffer) override;

 private:
  std::vector<std::uint8_t> bytes_;
  std::size_t position_ = 0;
};

using RawBody = std::shared_ptr<ByteSource>;

inline RawBody raw_body_of(std::vector<std::uint8_t> bytes) {
  return std::make_shared<MemoryByteSource>(std::move(bytes));
}

}  // namespace brv
