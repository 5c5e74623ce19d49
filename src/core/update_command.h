#pragma once
// check_for_update: asks the updater for a newer release and, when there is one, the user
// whether to install it now; an accepted update is installed and the program restarts.
#include <memory>
#include <string>

#include "core/bridge_call.h"
#include "core/updater.h"

namespace brv {

// An information message dialog with OK and Cancel under custom labels.
struct UpdatePrompt {
  std::string title;
  std::string text;
  std::string ok_label;
  std::string cancel_label;
};

// An error message dialog with one button: why an update the user accepted was not installed.
struct UpdateFailureNotice {
  std::string title;
  std::string text;
  std::string button_label;
};

// What the command needs of the platform: the updater of this program, the message dialogs
// and the restart.
class UpdatePlatform {
 public:
  virtual ~UpdatePlatform() = default;
  // Throws when the updater cannot be set up.
  virtual std::unique_ptr<UpdateService> updater() = 0;
  // Blocks the calling thread until the user answers; true only for OK.
  virtual bool confirm(const UpdatePrompt& prompt) = 0;
  // Shows the notice over the window and returns without waiting for the user.
  virtual void report_failure(const UpdateFailureNotice& notice) = 0;
  // Starts the installed program in place of this one; returns only by throwing.
  virtual void restart() = 0;
};

// Answers null (no newer release, or declined) or an error text; after a successful
// install it restarts the program and so never answers. A failing check stays the page's
// matter, but once the user has accepted, a failed install is also shown to the user.
BridgeAnswer check_for_update(const BridgeCall& call, UpdatePlatform& platform);

}  // namespace brv
