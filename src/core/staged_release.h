#pragma once
// A release file on its way to replacing the program: written to a file in the program's
// folder that has no name until it is installed, so that the final rename is one atomic
// step on the same file system and a download cut off leaves nothing behind.
#include <cstddef>
#include <filesystem>
#include <span>

#include "core/replacing_file_write.h"

namespace brv {

class StagedRelease {
 public:
  explicit StagedRelease(std::filesystem::path program);

  void write(std::span<const std::byte> bytes);
  // Where the bytes written so far can be read, for the signature check.
  const std::filesystem::path& path() const { return file_.path(); }
  // Gives the file the program's permissions, flushes it to disk and renames it over the program.
  void install();

 private:
  std::filesystem::path program_;
  ReplacementFile file_;
};

}  // namespace brv
