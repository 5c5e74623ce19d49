#pragma once
#include <gio/gio.h>

#include "core/byte_source.h"
#include "core/main_thread.h"

namespace brv {

// A request body as WebKit hands it over, read by whichever thread runs the command. The
// stream is let go on the main thread, where WebKit keeps the body's storage.
class StreamByteSource final : public ByteSource {
 public:
  // Takes over the caller's reference to stream.
  StreamByteSource(GInputStream* stream, MainThread& main_thread) : stream_(stream), main_thread_(main_thread) {}
  StreamByteSource(const StreamByteSource&) = delete;
  StreamByteSource& operator=(const StreamByteSource&) = delete;
  ~StreamByteSource() override;

  std::size_t read(std::span<std::uint8_t> buffer) override;

 private:
  GInputStream* stream_;
  MainThread& main_thread_;
};

}  // namespace brv
