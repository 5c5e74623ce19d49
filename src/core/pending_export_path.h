#pragma once
// The path the user chose in the save dialog, kept between choose_export_path and
// write_pending_export: one slot for the whole process, belonging to the page load that
// chose it. Its lock is held only for one replace, clear or take, never while a dialog is
// open or a file is written.
#include <atomic>
#include <filesystem>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <system_error>
#include <utility>

#include "core/bridge_call.h"

namespace brv {

// The lock could not be taken; the slot keeps what it held.
class ExportPathLockError : public std::runtime_error {
 public:
  ExportPathLockError() : std::runtime_error("export path state could not be locked") {}
};

// Every operation names the page load it is done for. Only the page shown now may fill,
// empty or take the slot: a reload is not a new choice, and a dialog that a page left
// open answers into nothing.
template <class Mutex>
class BasicPendingExportPath {
 public:
  // A new page load committed: the earlier page's path is forgotten. Never throws, since
  // the shell calls it from its event loop; a poisoned state stays as it is.
  void page_committed(PageLoad page) noexcept {
    try {
      auto lock = guard();
      shown_ = page;
      path_.reset();
    } catch (const ExportPathLockError&) {
    }
  }

  // Holds path in place of whatever was held.
  void replace(std::filesystem::path path, PageLoad page) {
    auto lock = guard();
    if (page == shown_) path_ = std::move(path);
  }

  void clear(PageLoad page) {
    auto lock = guard();
    if (page == shown_) path_.reset();
  }

  // Moves the held path out, leaving the slot empty; nothing when it was empty.
  std::optional<std::filesystem::path> take(PageLoad page) {
    auto lock = guard();
    if (page != shown_) return std::nullopt;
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
  PageLoad shown_ = 0;
  std::optional<std::filesystem::path> path_;
};

using PendingExportPath = BasicPendingExportPath<std::mutex>;

}  // namespace brv
