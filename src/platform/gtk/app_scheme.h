#pragma once
#include <webkit2/webkit2.h>

namespace brv {

class GtkShell;

// Serves the asset store under the app's own scheme and takes raw-body bridge calls
// (POST to the raw-call path) on the same scheme.
void register_app_scheme(WebKitWebContext* web_context, GtkShell& shell);

}  // namespace brv
