#pragma once
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "core/single_instance.h"

namespace brv::testing {

// A fresh folder of this user's (mode 0700, as mkdtemp makes it), removed with its contents.
class PrivateTempFolder {
 public:
  PrivateTempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "brv-test-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed for " + pattern);
    path_ = pattern;
  }
  ~PrivateTempFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  const std::filesystem::path& path() const { return path_; }

  // Single-instance settings in this folder, with short waits for the tests.
  SingleInstanceSettings settings() const {
    return {.folder = path_,
            .identifier = "com.example.test",
            .owner = geteuid(),
            .listen_wait = std::chrono::milliseconds(300),
            .answer_wait = std::chrono::milliseconds(10'000),
            .main_thread_wait = std::chrono::milliseconds(100)};
  }

 private:
  std::filesystem::path path_;
};

}  // namespace brv::testing
