#pragma once
#include <glib.h>

#include "core/main_thread.h"

namespace brv {

// Posts tasks to GLib's default main context, where GTK and WebKit live. A posted task
// always runs from the event loop, never inside the caller.
class GtkMainThread final : public MainThread {
 public:
  void post(std::function<void()> task) override {
    g_idle_add_full(
        G_PRIORITY_DEFAULT,
        [](gpointer data) -> gboolean {
          (*static_cast<std::function<void()>*>(data))();
          return G_SOURCE_REMOVE;
        },
        new std::function<void()>(std::move(task)),
        [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
  }
};

}  // namespace brv
