#pragma once
// The web view's side of the page's recovery: when the process behind the page ends, the
// recovery decides and this carries it out in the window.
#include <webkit2/webkit2.h>

#include "core/web_process_recovery.h"

namespace brv {

// The recovery must outlive the view.
void restart_page_when_its_process_ends(WebKitWebView* view, WebProcessRecovery& recovery);

}  // namespace brv
