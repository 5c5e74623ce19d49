#pragma once
#include <webkit2/webkit2.h>

#include <string_view>

namespace brv {

class GtkShell;

// Takes one part of a raw-body call (address: what follows the raw-call path). The first
// part starts the command with the whole body as one stream; each later part continues it.
// A part that was read and is not the last is answered {"next": true}; the command's own
// answer goes to whichever part is open when it ends.
void take_raw_call_part(WebKitURISchemeRequest* request, std::string_view address, GtkShell& shell);

}  // namespace brv
