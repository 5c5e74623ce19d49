/*
 * Drives the one-slot store of a chosen export path through replacing, clearing, taking and page
 * changes. Calls carry the number of the page they come from, starting at 0; a number other than
 * the last committed one finds nothing and changes nothing. A take hands the path out once. The
 * last test puts in a mutex that can be told to fail and checks that a single failed lock shuts
 * the state for good.
 */
#include "core/pending_export_path.h"

#include <gtest/gtest.h>

namespace brv {
namespace {

TEST(PendingExportPath, ReplaceClearAndTakeMoveTheOneSlot) {
  PendingExportPath state;
  EXPECT_EQ(state.take(0), std::nullopt) << "empty at start";
  state.replace("/a.wav", 0);
  state.replace("/b.wav", 0);
  EXPECT_EQ(state.take(0), std::filesystem::path("/b.wav")) << "a later choice replaces an untaken one";
  EXPECT_EQ(state.take(0), std::nullopt) << "take empties the slot";
  state.replace("/c.wav", 0);
  state.clear(0);
  EXPECT_EQ(state.take(0), std::nullopt) << "clear empties the slot";
}

TEST(PendingExportPath, ThePathBelongsToThePageShownWhenItWasChosen) {
  PendingExportPath state;
  state.replace("/old.wav", 0);
  state.page_committed(1);
  EXPECT_EQ(state.take(1), std::nullopt) << "a reload forgets the earlier page's path";
  state.replace("/late.wav", 0);
  EXPECT_EQ(state.take(1), std::nullopt) << "a dialog of a page that has gone answers into nothing";
  state.replace("/new.wav", 1);
  state.replace("/late.wav", 0);
  state.clear(0);
  EXPECT_EQ(state.take(0), std::nullopt) << "a page that has gone takes nothing";
  EXPECT_EQ(state.take(1), std::filesystem::path("/new.wav")) << "nor replaces or clears the shown page's path";
}

// A lock that fails once asked to fail, as std::mutex may with a system error.
struct FailingMutex {
  // Static, because the mutex sits inside the state, out of the test's reach; the test sets it
  // before the first lock.
  static inline bool fail = false;
  void lock() {
    if (fail) throw std::system_error(std::make_error_code(std::errc::resource_deadlock_would_occur));
  }
  void unlock() {}
};

TEST(PendingExportPath, ALockThatFailedPoisonsTheStateForGoodAndKeepsTheSlot) {
  BasicPendingExportPath<FailingMutex> state;
  FailingMutex::fail = false;
  state.replace("/held.wav", 0);
  FailingMutex::fail = true;
  EXPECT_THROW(state.replace("/other.wav", 0), ExportPathLockError);
  FailingMutex::fail = false;
  EXPECT_THROW(state.take(0), ExportPathLockError) << "poisoned, although the lock would work again";
  EXPECT_THROW(state.clear(0), ExportPathLockError);
  // Here the failed lock is swallowed, while the take after it still throws: committing a page
  // does not heal the state.
  EXPECT_NO_THROW(state.page_committed(1)) << "the shell's event loop is not disturbed";
  EXPECT_THROW(state.take(1), ExportPathLockError);
}

}  // namespace
}  // namespace brv
