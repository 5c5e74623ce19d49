#pragma once
#include <webkit2/webkit2.h>

#include "core/bridge_call.h"

namespace brv {

class GtkShell;

// Serves the asset store under the app's own scheme and takes raw-body bridge calls
// (POST to the raw-call path) on the same scheme.
void register_app_scheme(WebKitWebContext* web_context, GtkShell& shell);

// Answers a request with a JSON value.
void finish_with_json(WebKitURISchemeRequest* request, const Json& value);

}  // namespace brv
