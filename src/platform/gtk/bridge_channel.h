#pragma once
#include <webkit2/webkit2.h>

namespace brv {

class GtkShell;

// The page bridge's message channel "brvInvoke": a JSON text {command, args} in, the
// answer envelope as JSON text back.
void connect_bridge_channel(WebKitUserContentManager* content_manager, GtkShell& shell);

}  // namespace brv
