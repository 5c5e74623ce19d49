#pragma once
#include <webkit2/webkit2.h>

namespace brv {

class GtkShell;

// The page bridge's message channel "brvInvoke": a JSON text {id, command, args} in; the
// answer envelope goes back under the id, through a script call into the page bridge.
void connect_bridge_channel(WebKitUserContentManager* content_manager, GtkShell& shell);

}  // namespace brv
