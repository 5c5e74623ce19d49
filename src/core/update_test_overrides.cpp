/*
 * Replaces the endpoint list and the public key independently of each other, each only when its
 * environment variable is set in an automation build.
 */
#include "core/update_test_overrides.h"

#include <cstdlib>

#include "brv/build_config.h"

namespace brv {

UpdaterSettings updater_settings_for_this_build(UpdaterSettings built_in) {
  if constexpr (build::kAutomation) {
    if (const char* endpoint = std::getenv("BRV_TEST_UPDATE_ENDPOINT")) built_in.endpoints = {endpoint};
    if (const char* pubkey = std::getenv("BRV_TEST_UPDATE_PUBKEY")) built_in.pubkey = pubkey;
  }
  return built_in;
}

}  // namespace brv
