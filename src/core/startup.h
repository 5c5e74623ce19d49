#pragma once
// Start-up of the host, independent of the platform shell that runs it.
#include <functional>
#include <optional>
#include <string>

#include "core/app_context.h"
#include "core/bridge_call.h"
#include "core/main_thread.h"
#include "core/update_command.h"
#include "core/save_dialog.h"
#include "core/single_instance.h"

namespace brv {

inline constexpr int kFatalExitCode = 101;
inline constexpr std::size_t kContextThreadStackBytes = 8 * 1024 * 1024;

// The one window of the program; every value is fixed.
struct WindowSettings {
  std::string label;
  std::string page;
  std::string title;
  double inner_width;
  double inner_height;
  double min_inner_width;
  double min_inner_height;
  bool resizable;
  bool web_view_drop_handling;
};
WindowSettings main_window_settings();

// What the start-up needs of a desktop web-view shell. The platform layer implements it.
class Shell {
 public:
  virtual ~Shell() = default;
  virtual MainThread& main_thread() = 0;
  // The updater, message dialog and restart that check_for_update uses.
  virtual UpdatePlatform& update_platform() = 0;
  virtual SaveDialog& save_dialog() = 0;
  // Every page call goes to this router with the shell's context, stamped with the page
  // load that made it; the shell answers the page with what it responds.
  using Router = std::function<void(const AppContext&, BridgeCall, Responder)>;
  virtual void install_dispatcher(Router router) = 0;
  // Called on the main thread each time the view commits a new page load, with the number
  // that the new page's calls carry.
  virtual void set_page_commit_hook(std::function<void(PageLoad)> committed) = 0;
  // Runs once when the event loop is ready; an error text ends the start.
  virtual void set_setup_hook(std::function<std::optional<std::string>(Shell&)> setup) = 0;
  virtual std::optional<std::string> create_window(const WindowSettings& settings) = 0;
  // Un-minimises the window with this label and gives it the focus, which brings it to
  // the front; nothing when there is none. Main thread only.
  virtual void present_window(const std::string& label) = 0;
  // Builds the application from the context and runs its event loop until the window
  // closes. Answers an error text (in its debug form) when it cannot build or run.
  virtual std::optional<std::string> run(const AppContext& context) = 0;
};

// Runs the whole start-up and the program; answers the process's exit code. A start that
// another instance takes over ends with 0 before anything else starts.
int run_host(Shell& shell, const AssetStore& assets, const SingleInstanceSettings& single_instance,
             const Handover& this_start);

// What the running instance does for a later start: it brings its window to the front.
// The later start's arguments and working directory are not used.
void single_instance_callback(Shell& shell, const Handover& later_start);

// Builds the context on its own thread with an 8 MiB stack while the caller waits.
// On failure it writes the fatal text to standard error and answers nothing.
std::optional<AppContext> build_context_on_own_thread(
    const AssetStore& assets, const std::function<AppContext(const AssetStore&)>& builder = app_context_builder,
    std::size_t stack_bytes = kContextThreadStackBytes);

}  // namespace brv
