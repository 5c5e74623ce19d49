#pragma once
#include "core/dispatcher.h"
#include "core/update_command.h"
#include "core/pending_export_path.h"
#include "core/save_dialog.h"

namespace brv {

// What the commands use besides their arguments: the platform's services and the host's
// one piece of shared state.
struct HostServices {
  SaveDialog& save_dialog;
  PendingExportPath& pending_export_path;
  UpdatePlatform& updates;
};

// Adds the commands the page may call to the dispatcher.
void register_host_commands(Dispatcher& dispatcher, const HostServices& services);

}  // namespace brv
