#include "core/staged_release.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string>

namespace brv {
namespace {

[[noreturn]] void fail(const std::string& what) {
  throw std::runtime_error(what + ": " + std::strerror(errno));
}

void sync_folder(const std::filesystem::path& folder) {
  int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) fail("could not open the program's folder " + folder.string());
  int result = ::fsync(fd);
  ::close(fd);
  if (result != 0) fail("could not flush the program's folder " + folder.string());
}

}  // namespace

StagedRelease::StagedRelease(std::filesystem::path program) : program_(std::move(program)) {
  std::string pattern = (program_.parent_path() / ("." + program_.filename().string() + ".update-XXXXXX")).string();
  fd_ = ::mkostemp(pattern.data(), O_CLOEXEC);
  if (fd_ < 0) fail("could not create the update file beside the program in " + program_.parent_path().string());
  path_ = pattern;
}

StagedRelease::~StagedRelease() {
  if (fd_ >= 0) ::close(fd_);
  if (!installed_) ::unlink(path_.c_str());
}

void StagedRelease::write(std::span<const std::byte> bytes) {
  while (!bytes.empty()) {
    ssize_t written = ::write(fd_, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written < 0) fail("could not write the update file " + path_.string());
    if (written == 0) throw std::runtime_error("could not write the update file " + path_.string() + ": no bytes accepted");
    bytes = bytes.subspan(static_cast<std::size_t>(written));
  }
}

void StagedRelease::install() {
  struct stat program_status {};
  if (::stat(program_.c_str(), &program_status) != 0) fail("could not read the program's permissions " + program_.string());
  if (::fchmod(fd_, program_status.st_mode & 07777) != 0) fail("could not set the update file's permissions");
  if (::fsync(fd_) != 0) fail("could not flush the update file " + path_.string());
  int fd = fd_;
  fd_ = -1;
  if (::close(fd) != 0) fail("could not close the update file " + path_.string());
  if (::rename(path_.c_str(), program_.c_str()) != 0) fail("could not replace the program " + program_.string());
  installed_ = true;
  sync_folder(program_.parent_path());
}

}  // namespace brv
