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

std::filesystem::path folder_of(const std::filesystem::path& target) {
  return target.has_parent_path() ? target.parent_path() : ".";
}

void write_replacing(std::filesystem::path target, ByteSource& body) {
  // A chosen symbolic link keeps pointing where it pointed; the file it names is replaced.
  if (std::filesystem::is_symlink(target)) target = std::filesystem::canonical(target);
  ReplacementFile temporary(target, ".brv-export-");
  temporary.take_mode_of(target);
  std::vector<std::uint8_t> chunk(kChunkBytes);
  while (std::size_t count = body.read(chunk)) temporary.write_all(std::span(chunk).first(count));
  temporary.replace_target();
}

}  // namespace

ReplacementFile::ReplacementFile(const std::filesystem::path& target, const std::string& prefix) : target_(target) {
  std::random_device random;
  while (true) {
    char suffix[9];
    std::snprintf(suffix, sizeof suffix, "%08x", random());
    path_ = folder_of(target_) / (prefix + suffix + ".tmp");
    fd_ = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd_ >= 0) return;
    if (errno != EEXIST) throw_errno();
  }
}

ReplacementFile::~ReplacementFile() {
  if (fd_ >= 0) ::close(fd_);
  if (!renamed_) ::unlink(path_.c_str());
}

void ReplacementFile::write_all(std::span<const std::uint8_t> bytes) {
  while (!bytes.empty()) {
    ssize_t written = ::write(fd_, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written < 0) throw_errno();
    if (written == 0) throw std::runtime_error("failed to write whole buffer");
    bytes = bytes.subspan(static_cast<std::size_t>(written));
  }
}

void ReplacementFile::take_mode_of(const std::filesystem::path& source) {
  struct stat existing {};
  if (::stat(source.c_str(), &existing) != 0) return;
  if (::fchmod(fd_, existing.st_mode & 07777) != 0) throw_errno();
}

void ReplacementFile::replace_target() {
  if (::fsync(fd_) != 0) throw_errno();
  int fd = std::exchange(fd_, -1);
  if (::close(fd) != 0) throw_errno();
  if (::rename(path_.c_str(), target_.c_str()) != 0) throw_errno();
  renamed_ = true;
}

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
