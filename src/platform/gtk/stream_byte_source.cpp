/*
 * Reads a request body through GIO's blocking stream call, turns a GError into an exception, and
 * leaves the release of the stream to a task posted to the main thread.
 */
#include "platform/gtk/stream_byte_source.h"

#include <stdexcept>
#include <string>

namespace brv {

StreamByteSource::~StreamByteSource() {
  // Captures the pointer, not this: the task may run after the object is gone.
  main_thread_.post([stream = stream_] { g_object_unref(stream); });
}

std::size_t StreamByteSource::read(std::span<std::uint8_t> buffer) {
  GError* error = nullptr;
  gssize count = g_input_stream_read(stream_, buffer.data(), buffer.size(), nullptr, &error);
  if (count < 0) {
    std::string text = std::string("the request body could not be read: ") + error->message;
    g_error_free(error);
    throw std::runtime_error(text);
  }
  return static_cast<std::size_t>(count);
}

}  // namespace brv
