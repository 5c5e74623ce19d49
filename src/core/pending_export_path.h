#pragma once
// The path the user chose in the save dialog, kept between choose_export_path and
// write_pending_export: one slot for the whole process. Its lock is held only for one
// replace, clear or take, never while a dialog is open or a file is written.
#include <atomic>
#include <filesystem>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <system_error>
#include <utility>

namespace brv {

// The lock could not be taken; the slot keeps what it held.
class ExportPathLockError : public std::runtime_error {
 public:
  ExportPathLockError() : std::runtime_error("export path state could not be locked") {}
};

template <class Mutex>
class BasicPendingExportPath {
 public:
  // Holds path in place of whatever was held.
  void replace(std::filesystem::path path) {
    auto lock = guard();
    path_ = std::move(path);
  }

  void clear() {
    auto lock = guard();
    path_.reset();
  }

  // Moves the held path out, leaving the slot empty; nothing when it was empty.
  std::optional<std::filesystem::path> take() {
    auto lock = guard();
    return std::exchange(path_, std::nullopt);
  }

 private:
  // Once the lock failed, the state is poisoned: every later use fails the same way and
  // the slot never changes again.
  std::unique_lock<Mutex> guard() {
    if (poisoned_) throw ExportPathLockError();
    try {
      return std::unique_lock<Mutex>(mutex_);
    } catch (const std::system_error&) {
      poisoned_ = true;
      throw ExportPathLockError();
    }
  }

  Mutex mutex_;
  std::atomic<bool> poisoned_ = false;
  std::optional<std::filesystem::path> path_;
};

using PendingExportPath = BasicPendingExportPath<std::mutex>;

}  // namespace brv
