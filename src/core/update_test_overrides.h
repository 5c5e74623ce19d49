#pragma once
#include "core/app_context.h"

namespace brv {

// The updater settings this build uses. Test builds let the update tests point the updater
// at their own local server and key (BRV_TEST_UPDATE_ENDPOINT, BRV_TEST_UPDATE_PUBKEY);
// release builds always use the built-in settings.
UpdaterSettings updater_settings_for_this_build(UpdaterSettings built_in);

}  // namespace brv
