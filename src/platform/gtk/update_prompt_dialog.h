#pragma once
#include <gtk/gtk.h>

#include <functional>

#include "core/update_command.h"

namespace brv {

// Shows the update question as an information message dialog beside parent and calls
// answered once: true for OK, false for Cancel or a closed dialog. Main thread only; the
// dialog does not block the rest of the window.
void show_update_prompt(GtkWindow* parent, const UpdatePrompt& prompt, std::function<void(bool)> answered);

// Shows why an accepted update was not installed, as an error message dialog beside parent
// that closes on its button. Main thread only; it does not block the rest of the window.
void show_update_failure(GtkWindow* parent, const UpdateFailureNotice& notice);

}  // namespace brv
