#pragma once
// The desktop web-view shell on Linux: one GTK window, a WebKitGTK view, the app's own
// scheme serving the asset store, and the page bridge.
#include <webkit2/webkit2.h>

#include <string_view>

#include "core/startup.h"
#include "core/web_process_recovery.h"
#include "platform/gtk/gtk_main_thread.h"
#include "platform/gtk/gtk_update_platform.h"
#include "platform/gtk/gtk_save_dialog.h"

namespace brv {

class GtkShell final : public Shell {
 public:
  // automation: let WebKitWebDriver drive the one web view (test builds only).
  explicit GtkShell(bool automation) : automation_(automation) {}

  MainThread& main_thread() override { return main_thread_; }
  UpdatePlatform& update_platform() override { return update_platform_; }
  SaveDialog& save_dialog() override { return save_dialog_; }
  void install_dispatcher(Router router) override { router_ = std::move(router); }
  void set_page_commit_hook(std::function<void(PageLoad)> committed) override { page_committed_ = std::move(committed); }
  void set_setup_hook(std::function<std::optional<std::string>(Shell&)> setup) override { setup_ = std::move(setup); }
  std::optional<std::string> create_window(const WindowSettings& settings) override;
  void present_window(const std::string& label) override;
  std::optional<std::string> run(const AppContext& context) override;

  // Used by the scheme handler and the message channel.
  const AppContext& context() const { return *context_; }
  void route(BridgeCall call, Responder respond) {
    call.page = page_;
    router_(*context_, std::move(call), std::move(respond));
  }
  // Null before the window is made and once it has closed.
  WebKitWebView* web_view() const { return web_view_; }
  // Counts the documents the view has shown: an answer goes only to the page that made
  // the call.
  PageLoad page() const { return page_; }
  // Whether page is still shown; otherwise the answer to its command is dropped, and
  // standard error says so.
  bool still_shown(PageLoad page, std::string_view command) const;
  bool automation() const { return automation_; }

 private:
  void build_web_context();
  void build_content_manager();
  static void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer shell);

  bool automation_;
  GtkMainThread main_thread_;
  GtkUpdatePlatform update_platform_{*this};
  GtkSaveDialog save_dialog_{main_thread_, [this] { return window_; }};
  Router router_;
  std::function<void(PageLoad)> page_committed_;
  std::function<std::optional<std::string>(Shell&)> setup_;
  const AppContext* context_ = nullptr;
  WebKitWebContext* web_context_ = nullptr;
  WebKitUserContentManager* content_manager_ = nullptr;
  WebKitWebView* web_view_ = nullptr;
  std::optional<WebProcessRecovery> recovery_;
  GtkWindow* window_ = nullptr;
  PageLoad page_ = 0;
};

}  // namespace brv
