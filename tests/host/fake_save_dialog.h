#pragma once
#include <functional>
#include <mutex>
#include <vector>

#include "core/save_dialog.h"

namespace brv::testing {

// Answers each save dialog with the answer the test set, and keeps what it was asked.
class FakeSaveDialog final : public SaveDialog {
 public:
  SaveDialogAnswer answer;
  // What happens while the dialog is open, before it answers.
  std::function<void()> while_open = [] {};

  SaveDialogAnswer ask(const SaveDialogRequest& request) override {
    {
      std::lock_guard lock(mutex_);
      asked_.push_back(request);
    }
    while_open();
    return answer;
  }

  std::vector<SaveDialogRequest> asked() {
    std::lock_guard lock(mutex_);
    return asked_;
  }

 private:
  std::mutex mutex_;
  std::vector<SaveDialogRequest> asked_;
};

}  // namespace brv::testing
