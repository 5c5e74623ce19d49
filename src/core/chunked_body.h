#pragma once
// A raw body that the page sends in parts, one request each, so that no request carries a
// whole large export: the host then never holds more than a part or two of it, and the
// event loop never stalls on one huge message. The command reads the parts as one
// continuous body; each part is asked for only once the one before it has been read.
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "core/byte_source.h"

namespace brv {

class ChunkedBody final : public ByteSource {
 public:
  // part_wait: how long a read waits for the next part before the body counts as broken off.
  explicit ChunkedBody(std::chrono::milliseconds part_wait) : part_wait_(part_wait) {}

  // Hands over the next part. Unless it is the last, read_all is called (on the reading
  // thread) once the reader has read all of it and waits for the next one.
  void push(RawBody part, bool last, std::function<void()> read_all);

  std::size_t read(std::span<std::uint8_t> buffer) override;

 private:
  struct Part {
    RawBody bytes;
    bool last;
    std::function<void()> read_all;
  };

  std::chrono::milliseconds part_wait_;
  std::mutex mutex_;
  std::condition_variable arrived_;
  std::deque<Part> waiting_;
  std::optional<Part> current_;
  bool finished_ = false;
};

// One part's address after the raw-call path: "<command>?call=<id>&part=<n>[&last]".
struct RawCallPart {
  std::string command;  // still percent-encoded
  std::string call;
  unsigned long part = 0;
  bool last = false;
};

// Nothing when the address is not of that form.
std::optional<RawCallPart> parse_raw_call_part(std::string_view address);

}  // namespace brv
