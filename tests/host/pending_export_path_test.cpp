#include "core/pending_export_path.h"

#include <gtest/gtest.h>

namespace brv {
namespace {

TEST(PendingExportPath, ReplaceClearAndTakeMoveTheOneSlot) {
  PendingExportPath state;
  EXPECT_EQ(state.take(), std::nullopt) << "empty at start";
  state.replace("/a.wav");
  state.replace("/b.wav");
  EXPECT_EQ(state.take(), std::filesystem::path("/b.wav")) << "a later choice replaces an untaken one";
  EXPECT_EQ(state.take(), std::nullopt) << "take empties the slot";
  state.replace("/c.wav");
  state.clear();
  EXPECT_EQ(state.take(), std::nullopt) << "clear empties the slot";
}

// A lock that fails once asked to fail, as std::mutex may with a system error.
struct FailingMutex {
  static inline bool fail = false;
  void lock() {
    if (fail) throw std::system_error(std::make_error_code(std::errc::resource_deadlock_would_occur));
  }
  void unlock() {}
};

TEST(PendingExportPath, ALockThatFailedPoisonsTheStateForGoodAndKeepsTheSlot) {
  BasicPendingExportPath<FailingMutex> state;
  FailingMutex::fail = false;
  state.replace("/held.wav");
  FailingMutex::fail = true;
  EXPECT_THROW(state.replace("/other.wav"), ExportPathLockError);
  FailingMutex::fail = false;
  EXPECT_THROW(state.take(), ExportPathLockError) << "poisoned, although the lock would work again";
  EXPECT_THROW(state.clear(), ExportPathLockError);
}

}  // namespace
}  // namespace brv
