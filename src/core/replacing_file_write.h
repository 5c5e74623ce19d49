#pragma once
// Writes a file so that a failure never costs the file that was there: the bytes go to a
// temporary file beside the target, which is flushed to the disk and then renamed over the
// target. On failure the temporary file is removed and the target is as it was.
#include <filesystem>
#include <optional>
#include <string>

#include "core/byte_source.h"

namespace brv {

// Streams body into target; nothing on success, else the failure's text (the system's
// message and " (os error <n>)", or the body's own read failure).
std::optional<std::string> write_file_replacing(const std::filesystem::path& target, ByteSource& body);

}  // namespace brv
