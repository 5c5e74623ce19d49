#include "core/replacing_file_write.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <random>
#include <stdexcept>
#include <system_error>
#include <utility>
#include <vector>

namespace brv {
namespace {

constexpr std::size_t kChunkBytes = 1 << 20;

[[noreturn]] void throw_errno() { throw std::system_error(errno, std::system_category()); }

std::string os_error_text(const std::error_code& code) {
  return code.message() + " (os error " + std::to_string(code.value()) + ")";
}

// A temporary file beside the target that removes itself unless it was renamed into place.
class TemporaryFile {
 public:
  explicit TemporaryFile(const std::filesystem::path& folder) {
    std::random_device random;
    while (true) {
      char suffix[9];
      std::snprintf(suffix, sizeof suffix, "%08x", random());
      path_ = folder / (std::string(".brv-export-") + suffix + ".tmp");
      // 0666 before the umask, as a file the program created directly would get.
      fd_ = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
      if (fd_ >= 0) return;
      if (errno != EEXIST) throw_errno();
    }
  }
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;
  ~TemporaryFile() {
    if (fd_ >= 0) ::close(fd_);
    if (!renamed_) ::unlink(path_.c_str());
  }

  void write_all(const std::uint8_t* data, std::size_t size) {
    while (size > 0) {
      ssize_t written = ::write(fd_, data, size);
      if (written < 0 && errno == EINTR) continue;
      if (written < 0) throw_errno();
      if (written == 0) throw std::runtime_error("failed to write whole buffer");
      data += written;
      size -= static_cast<std::size_t>(written);
    }
  }

  void take_mode_of(const struct stat& existing) {
    if (::fchmod(fd_, existing.st_mode & 07777) != 0) throw_errno();
  }

  // Flushes the bytes to the disk before the rename, so the target is never replaced by a
  // file whose contents a crash could still lose.
  void flush_close_and_rename_to(const std::filesystem::path& target) {
    if (::fsync(fd_) != 0) throw_errno();
    int fd = std::exchange(fd_, -1);
    if (::close(fd) != 0) throw_errno();
    if (::rename(path_.c_str(), target.c_str()) != 0) throw_errno();
    renamed_ = true;
  }

 private:
  std::filesystem::path path_;
  int fd_ = -1;
  bool renamed_ = false;
};

void write_replacing(std::filesystem::path target, ByteSource& body) {
  // A chosen symbolic link keeps pointing where it pointed; the file it names is replaced.
  if (std::filesystem::is_symlink(target)) target = std::filesystem::canonical(target);
  std::filesystem::path folder = target.has_parent_path() ? target.parent_path() : ".";
  TemporaryFile temporary(folder);
  struct stat existing {};
  if (::stat(target.c_str(), &existing) == 0) temporary.take_mode_of(existing);
  std::vector<std::uint8_t> chunk(kChunkBytes);
  while (std::size_t count = body.read(chunk)) temporary.write_all(chunk.data(), count);
  temporary.flush_close_and_rename_to(target);
}

}  // namespace

std::optional<std::string> write_file_replacing(const std::filesystem::path& target, ByteSource& body) {
  try {
    write_replacing(target, body);
    return std::nullopt;
  } catch (const std::system_error& error) {
    return os_error_text(error.code());
  } catch (const std::exception& error) {
    return error.what();
  }
}

}  // namespace brv
