#pragma once
// Writes a file so that a failure never costs the file that was there: the bytes go to a
// temporary file beside the target, which is flushed to the disk and then renamed over the
// target. On failure the temporary file is removed and the target is as it was. No symbolic
// link is followed on the way: the target's folders are opened one by one without following
// links, and the rename replaces a link at the target instead of writing through it, so a
// link put in the way after the path was chosen cannot send the bytes elsewhere.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>

#include "core/byte_source.h"
#include "core/unique_fd.h"

namespace brv {

// A temporary file beside its target (same folder, so the rename is one atomic step on one
// file system) that removes itself unless it replaced the target. Failures throw
// std::system_error.
class ReplacementFile {
 public:
  // The file is named "<folder>/<prefix><8 hex digits>.tmp", created with 0666 before the
  // umask, as a file the program created directly would get.
  ReplacementFile(const std::filesystem::path& target, const std::string& prefix);
  ~ReplacementFile();
  ReplacementFile(const ReplacementFile&) = delete;
  ReplacementFile& operator=(const ReplacementFile&) = delete;

  void write_all(std::span<const std::uint8_t> bytes);
  // Gives the file the permissions of the file it will replace, when that is a regular file.
  void keep_target_mode();
  // Flushes the bytes to the disk and renames the file over the target, so the target is
  // never replaced by a file whose contents a crash could still lose.
  void replace_target();
  const std::filesystem::path& path() const { return path_; }

 private:
  UniqueFd folder_;
  std::string target_name_;
  std::string name_;
  std::filesystem::path path_;
  int fd_ = -1;
  bool renamed_ = false;
};

// Streams body into target, a path whose links were resolved when it was chosen; nothing on
// success, else the failure's text (the system's message and " (os error <n>)", or the
// body's own read failure).
std::optional<std::string> write_file_replacing(const std::filesystem::path& target, ByteSource& body);

}  // namespace brv
