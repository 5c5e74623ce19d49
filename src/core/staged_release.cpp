#include "core/staged_release.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string>
#include <system_error>

namespace brv {
namespace {

// Runs step; a system failure becomes a runtime_error that says what was being done.
template <typename Step>
auto explained(const std::string& what, Step step) {
  try {
    return step();
  } catch (const std::system_error& error) {
    throw std::runtime_error(what + ": " + error.code().message());
  }
}

// "<program>.update-" behind a dot, so that the staged file stays out of sight in listings.
std::string staged_prefix(const std::filesystem::path& program) {
  std::string prefix(".");
  prefix.append(program.filename().string()).append(".update-");
  return prefix;
}

void sync_folder(const std::filesystem::path& folder) {
  int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) throw std::system_error(errno, std::system_category());
  int result = ::fsync(fd);
  int error = errno;
  ::close(fd);
  if (result != 0) throw std::system_error(error, std::system_category());
}

}  // namespace

StagedRelease::StagedRelease(std::filesystem::path program)
    : program_(std::move(program)),
      file_(explained("could not create the update file beside the program in " + program_.parent_path().string(),
                      [this] { return ReplacementFile(program_, staged_prefix(program_)); })) {}

void StagedRelease::write(std::span<const std::byte> bytes) {
  explained("could not write the update file beside the program in " + program_.parent_path().string(),
            [&] { file_.write_all({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()}); });
}

void StagedRelease::install() {
  if (!std::filesystem::exists(program_)) throw std::runtime_error("could not read the program's permissions " + program_.string());
  explained("could not replace the program " + program_.string(), [this] {
    // A program that could not be made executable must not take the old one's place.
    file_.keep_target_mode(TargetMode::required);
    file_.replace_target();
  });
  explained("could not flush the program's folder " + program_.parent_path().string(),
            [this] { sync_folder(program_.parent_path()); });
}

}  // namespace brv
