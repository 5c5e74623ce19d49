#pragma once
#include <gtk/gtk.h>

#include <filesystem>
#include <optional>
#include <string>

#include "core/update_command.h"
#include "platform/gtk/soup_https_client.h"

namespace brv {

class GtkShell;

// check_for_update on Linux: the updater over libsoup, replacing the running executable;
// the GTK message dialogs; the restart as the same executable path with the same arguments.
class GtkUpdatePlatform final : public UpdatePlatform {
 public:
  explicit GtkUpdatePlatform(GtkShell& shell);

  std::unique_ptr<UpdateService> updater() override;
  bool confirm(const UpdatePrompt& prompt) override;
  void report_failure(const UpdateFailureNotice& notice) override;
  void restart() override;

 private:
  // The program's window, when it has one; main thread only.
  GtkWindow* window() const;

  GtkShell& shell_;
  // Read at start: once an update has replaced the file, /proc/self/exe no longer names it.
  std::optional<std::filesystem::path> program_;
  std::string program_error_;
  SoupHttpsClient client_;
};

}  // namespace brv
