#pragma once
// Writes a file so that a failure never costs the file that was there: the bytes go to a
// file without a name in the target's folder, which is flushed to the disk, given a
// temporary name and renamed over the target. A process killed on the way leaves nothing
// behind, and the target is as it was. No symbolic link is followed on the way: the
// target's folders are opened one by one without following links, and the rename replaces
// a link at the target instead of writing through it, so a link put in the way after the
// path was chosen cannot send the bytes elsewhere.
#include <sys/stat.h>
#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>

#include "core/byte_source.h"
#include "core/unique_fd.h"

namespace brv {

// openat(2) with its mode always given; tests pass one that refuses unnamed files.
using OpenAt = int (*)(int folder, const char* name, int flags, mode_t mode);
int open_at(int folder, const char* name, int flags, mode_t mode);
// fchmod(2); tests pass one that refuses as some file systems do.
using ChangeMode = int (*)(int file, mode_t mode);

// Whether a replacing file must get the permissions of the file it replaces, or gets them
// only where the file system allows mode changes at all (FUSE mounts of network shares and
// phones refuse every one).
enum class TargetMode { required, where_allowed };

// The file that will replace its target, in the target's folder (so the rename is one
// atomic step on one file system). It has no name until replace_target, except where the
// file system cannot make unnamed files: there it is a named temporary file from the start,
// removed again unless it replaced the target. Failures throw std::system_error.
class ReplacementFile {
 public:
  // The temporary name is "<prefix><8 hex digits>.tmp". The file is created with 0666
  // before the umask, as a file the program created directly would get.
  ReplacementFile(const std::filesystem::path& target, const std::string& prefix, OpenAt open = open_at);
  ~ReplacementFile();
  ReplacementFile(const ReplacementFile&) = delete;
  ReplacementFile& operator=(const ReplacementFile&) = delete;

  void write_all(std::span<const std::uint8_t> bytes);
  // Gives the file the permissions of the file it will replace, when that is a regular file.
  void keep_target_mode(TargetMode rule, ChangeMode change_mode = ::fchmod);
  // Flushes the bytes to the disk and renames the file over the target, so the target is
  // never replaced by a file whose contents a crash could still lose.
  void replace_target();
  // Where the bytes written so far can be read: the temporary name, or for an unnamed
  // file its entry in /proc/self/fd.
  const std::filesystem::path& path() const { return path_; }

 private:
  void create_named(OpenAt open);
  void name_unnamed();

  UniqueFd folder_;
  std::filesystem::path folder_path_;
  std::string target_name_;
  std::string prefix_;
  UniqueFd file_;
  std::string name_;  // empty while the file has no name
  std::filesystem::path path_;
  bool renamed_ = false;
};

// Streams body into target, a path whose links were resolved when it was chosen; nothing on
// success, else the failure's text (the system's message and " (os error <n>)", or the
// body's own read failure). An existing target's permissions carry over where the file
// system allows it.
std::optional<std::string> write_file_replacing(const std::filesystem::path& target, ByteSource& body,
                                                ChangeMode change_mode = ::fchmod);

}  // namespace brv
