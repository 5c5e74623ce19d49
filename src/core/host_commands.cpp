/*
 * Fills the dispatcher with the host's commands, passing on the service each group works with.
 */
#include "core/host_commands.h"

#include "brv/build_config.h"
#include "core/automation_commands.h"
#include "core/export_commands.h"

namespace brv {

void register_host_commands(Dispatcher& dispatcher, const HostServices& services) {
  register_export_commands(dispatcher, services.save_dialog, services.pending_export_path);
  // The handler keeps a reference to the update platform itself, so that object must outlive the
  // dispatcher's use of it.
  dispatcher.add("check_for_update", Dispatcher::Runs::OnAsyncRuntime,
                 [&updates = services.updates](const BridgeCall& call) { return check_for_update(call, updates); });
  if constexpr (build::kAutomation) register_automation_commands(dispatcher);
}

}  // namespace brv
