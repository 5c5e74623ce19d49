// Brelvane's entry point: the start-up sequence on the Linux shell, nothing else.
#include <sys/prctl.h>

#include <csignal>
#include <iostream>
#include <string_view>

#include "brv/build_config.h"
#include "core/asset_store.h"
#include "core/startup.h"
#include "platform/gtk/gtk_shell.h"

int main(int argc, char** argv) {
  // The host takes no options; test builds accept one, so that WebKitWebDriver can drive it.
  bool automation = false;
  for (int index = 1; index < argc; ++index) automation = automation || std::string_view(argv[index]) == "--automation";
  if (automation && !brv::build::kAutomation) {
    std::cerr << "--automation is accepted only by test builds" << std::endl;
    return 2;
  }
  // A driven host must not outlive the driver that started it.
  if (automation) prctl(PR_SET_PDEATHSIG, SIGTERM);

  brv::GtkShell shell(automation);
  return brv::run_host(shell, brv::embedded_asset_store(), brv::single_instance_settings(), brv::this_start(argc, argv));
}
