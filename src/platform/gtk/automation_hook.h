#pragma once
#include <webkit2/webkit2.h>

namespace brv {

class GtkShell;

// Test builds: lets WebKitWebDriver start a session that drives the app's one web view.
void allow_automation(WebKitWebContext* web_context, GtkShell& shell);

}  // namespace brv
