#pragma once
#include <condition_variable>
#include <deque>
#include <mutex>

#include "core/main_thread.h"

namespace brv::testing {

// Queues posted tasks until the test runs them, as an event loop would.
class FakeMainThread final : public MainThread {
 public:
  void post(std::function<void()> task) override {
    std::lock_guard lock(mutex_);
    tasks_.push_back(std::move(task));
    posted_.notify_all();
  }

  // Waits until at least one task was posted, and runs none: the main thread is busy.
  void wait_for_post() {
    std::unique_lock lock(mutex_);
    posted_.wait(lock, [this] { return !tasks_.empty(); });
  }

  // Waits until at least one task was posted, then runs everything queued.
  void run_posted() {
    std::unique_lock lock(mutex_);
    posted_.wait(lock, [this] { return !tasks_.empty(); });
    auto tasks = std::move(tasks_);
    tasks_.clear();
    lock.unlock();
    for (auto& task : tasks) task();
  }

 private:
  std::mutex mutex_;
  std::condition_variable posted_;
  std::deque<std::function<void()>> tasks_;
};

}  // namespace brv::testing
