#include "core/host_commands.h"

#include "brv/build_config.h"
#include "core/automation_commands.h"
#include "core/export_commands.h"

namespace brv {

void register_host_commands(Dispatcher& dispatcher, const HostServices& services) {
  register_export_commands(dispatcher, services.save_dialog, services.pending_export_path);
  if constexpr (build::kAutomation) register_automation_commands(dispatcher);
}

}  // namespace brv
