#include "core/host_commands.h"

#include "brv/build_config.h"
#include "core/automation_commands.h"

namespace brv {

void register_host_commands(Dispatcher& dispatcher, UpdatePlatform& updates) {
  dispatcher.add("check_for_update", Dispatcher::Runs::OnAsyncRuntime,
                 [&updates](const BridgeCall& call) { return check_for_update(call, updates); });
  if constexpr (build::kAutomation) register_automation_commands(dispatcher);
}

}  // namespace brv
