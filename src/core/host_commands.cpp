#include "core/host_commands.h"

#include "brv/build_config.h"
#include "core/automation_commands.h"

namespace brv {

void register_host_commands(Dispatcher& dispatcher) {
  if constexpr (build::kAutomation) register_automation_commands(dispatcher);
}

}  // namespace brv
