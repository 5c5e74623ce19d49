#pragma once
#include <gtk/gtk.h>

#include <functional>

#include "core/main_thread.h"
#include "core/save_dialog.h"

namespace brv {

// GTK's own file chooser in save mode, shown on the main thread over the main window while
// the asking worker thread waits. It asks before replacing an existing file.
class GtkSaveDialog final : public SaveDialog {
 public:
  // parent answers the window the dialog belongs to (nothing before the window exists).
  GtkSaveDialog(MainThread& main_thread, std::function<GtkWindow*()> parent)
      : main_thread_(main_thread), parent_(std::move(parent)) {}

  SaveDialogAnswer ask(const SaveDialogRequest& request) override;

 private:
  MainThread& main_thread_;
  std::function<GtkWindow*()> parent_;
};

}  // namespace brv
