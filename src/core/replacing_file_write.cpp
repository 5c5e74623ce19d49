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

#include "core/os_error_text.h"

namespace brv {
namespace {

constexpr std::size_t kChunkBytes = 1 << 20;

[[noreturn]] void throw_errno() { throw std::system_error(errno, std::system_category()); }

std::filesystem::path folder_of(const std::filesystem::path& target) {
  return target.has_parent_path() ? target.parent_path() : ".";
}

// Opens folder one part at a time; a part that is a symbolic link fails (ENOTDIR).
UniqueFd open_folder_without_links(const std::filesystem::path& folder) {
  UniqueFd current(::open(folder.is_absolute() ? "/" : ".", O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (!current) throw_errno();
  for (const auto& part : folder.relative_path()) {
    if (part.empty()) continue;
    UniqueFd next(::openat(current.get(), part.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!next) throw_errno();
    current = std::move(next);
  }
  return current;
}

// What the kernel answers when the folder's file system (or the kernel itself) cannot
// make unnamed files.
bool refuses_unnamed_files(int error) { return error == EOPNOTSUPP || error == EISDIR || error == EINVAL; }

// What a file system that makes no mode changes at all answers: EPERM (bindfs --chmod-deny),
// ENOSYS (a FUSE FAT mount) or EOPNOTSUPP, which is ENOTSUP on Linux.
bool refuses_mode_changes(int error) { return error == EPERM || error == ENOSYS || error == EOPNOTSUPP; }

// Calls make with fresh temporary names until it succeeds or fails other than for a name
// that is taken; answers the name it succeeded with.
template <typename Make>
std::string under_fresh_name(const std::string& prefix, Make make) {
  std::random_device random;
  while (true) {
    char suffix[9];
    std::snprintf(suffix, sizeof suffix, "%08x", random());
    std::string name = prefix + suffix + ".tmp";
    if (make(name)) return name;
    if (errno != EEXIST) throw_errno();
  }
}

void write_replacing(const std::filesystem::path& target, ByteSource& body, ChangeMode change_mode) {
  ReplacementFile temporary(target, ".brv-export-");
  temporary.keep_target_mode(TargetMode::where_allowed, change_mode);
  std::vector<std::uint8_t> chunk(kChunkBytes);
  while (std::size_t count = body.read(chunk)) temporary.write_all(std::span(chunk).first(count));
  temporary.replace_target();
}

}  // namespace

int open_at(int folder, const char* name, int flags, mode_t mode) { return ::openat(folder, name, flags, mode); }

ReplacementFile::ReplacementFile(const std::filesystem::path& target, const std::string& prefix, OpenAt open)
    : folder_(open_folder_without_links(folder_of(target))),
      folder_path_(folder_of(target)),
      target_name_(target.filename()),
      prefix_(prefix),
      file_(open(folder_.get(), ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666)) {
  if (file_) {
    path_ = "/proc/self/fd/" + std::to_string(file_.get());
    return;
  }
  if (!refuses_unnamed_files(errno)) throw_errno();
  create_named(open);
}

ReplacementFile::~ReplacementFile() {
  if (!name_.empty() && !renamed_) ::unlinkat(folder_.get(), name_.c_str(), 0);
}

void ReplacementFile::create_named(OpenAt open) {
  name_ = under_fresh_name(prefix_, [&](const std::string& name) {
    file_.reset(open(folder_.get(), name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
    return bool(file_);
  });
  path_ = folder_path_ / name_;
}

// The unnamed file is reached through its entry in /proc: linking it by its descriptor
// alone (AT_EMPTY_PATH) needs a capability the program does not have.
void ReplacementFile::name_unnamed() {
  std::string unnamed = path_.string();
  name_ = under_fresh_name(prefix_, [&](const std::string& name) {
    return ::linkat(AT_FDCWD, unnamed.c_str(), folder_.get(), name.c_str(), AT_SYMLINK_FOLLOW) == 0;
  });
  path_ = folder_path_ / name_;
}

void ReplacementFile::write_all(std::span<const std::uint8_t> bytes) {
  while (!bytes.empty()) {
    ssize_t written = ::write(file_.get(), bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written < 0) throw_errno();
    if (written == 0) throw std::runtime_error("failed to write whole buffer");
    bytes = bytes.subspan(static_cast<std::size_t>(written));
  }
}

void ReplacementFile::keep_target_mode(TargetMode rule, ChangeMode change_mode) {
  struct stat existing {};
  if (::fstatat(folder_.get(), target_name_.c_str(), &existing, AT_SYMLINK_NOFOLLOW) != 0) return;
  if (!S_ISREG(existing.st_mode)) return;
  if (change_mode(file_.get(), existing.st_mode & 07777) == 0) return;
  if (rule == TargetMode::where_allowed && refuses_mode_changes(errno)) return;
  throw_errno();
}

// The file gets its name only now, with all its bytes on the disk.
void ReplacementFile::replace_target() {
  if (::fsync(file_.get()) != 0) throw_errno();
  if (name_.empty()) name_unnamed();
  if (::close(file_.release()) != 0) throw_errno();
  if (::renameat(folder_.get(), name_.c_str(), folder_.get(), target_name_.c_str()) != 0) throw_errno();
  renamed_ = true;
}

std::optional<std::string> write_file_replacing(const std::filesystem::path& target, ByteSource& body,
                                                ChangeMode change_mode) {
  try {
    write_replacing(target, body, change_mode);
    return std::nullopt;
  } catch (const std::system_error& error) {
    return os_error_text(error.code());
  } catch (const std::exception& error) {
    return error.what();
  }
}

}  // namespace brv
