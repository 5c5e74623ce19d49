#include "platform/gtk/gtk_shell.h"

#include <gdk/gdkx.h>

#include <iostream>
#include <string>
#include <vector>

#include "core/app_address.h"
#include "core/language.h"
#include "core/preferred_languages.h"
#include "platform/gtk/app_scheme.h"
#include "platform/gtk/automation_hook.h"
#include "platform/gtk/automation_pinch.h"
#include "platform/gtk/pinch_forwarding.h"
#include "platform/gtk/bridge_channel.h"
#include "platform/gtk/page_restart.h"
#include "platform/gtk/window_icon.h"

namespace brv {
namespace {

// The view never leaves the app: navigations elsewhere and new-window requests (links
// with target "_blank", window.open, files dropped on a page that did not take them)
// are refused.
gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, gpointer) {
  if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
    webkit_policy_decision_ignore(decision);
    return TRUE;
  }
  if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) {
    auto* action = webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    if (!is_app_address(uri ? uri : "")) {
      webkit_policy_decision_ignore(decision);
      return TRUE;
    }
  }
  return FALSE;
}

std::vector<std::string> desktop_languages() {
  return preferred_languages([](const char* name) -> std::optional<std::string> {
    const char* value = g_getenv(name);
    if (!value) return std::nullopt;
    return std::string(value);
  });
}

// The page is German on a German desktop; the host's own texts in the window follow it.
bool desktop_is_german() {
  auto languages = desktop_languages();
  return !languages.empty() && is_german_language(languages.front());
}

// navigator.languages follows the desktop's language rather than the web engine's default.
void prefer_desktop_languages(WebKitWebContext* context) {
  auto languages = desktop_languages();
  if (languages.empty()) return;
  std::vector<const char*> list;
  for (const auto& language : languages) list.push_back(language.c_str());
  list.push_back(nullptr);
  webkit_web_context_set_preferred_languages(context, list.data());
}

}  // namespace

void GtkShell::on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer shell) {
  if (event != WEBKIT_LOAD_COMMITTED) return;
  auto& self = *static_cast<GtkShell*>(shell);
  ++self.page_;
  if (self.page_committed_) self.page_committed_(self.page_);
}

void GtkShell::build_web_context() {
  web_context_ = webkit_web_context_new();
  prefer_desktop_languages(web_context_);
  register_app_scheme(web_context_, *this);
  if (automation_) allow_automation(web_context_, *this);
}

void GtkShell::build_content_manager() {
  content_manager_ = webkit_user_content_manager_new();
  for (auto script : context_->page_scripts) {
    std::string source(script);
    WebKitUserScript* user_script =
        webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    webkit_user_content_manager_add_script(content_manager_, user_script);
    webkit_user_script_unref(user_script);
  }
  connect_bridge_channel(content_manager_, *this);
}

std::optional<std::string> GtkShell::create_window(const WindowSettings& settings) {
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_widget_set_name(window, settings.label.c_str());
  gtk_window_set_title(GTK_WINDOW(window), settings.title.c_str());
  gtk_window_set_default_size(GTK_WINDOW(window), static_cast<int>(settings.inner_width),
                              static_cast<int>(settings.inner_height));
  GdkGeometry minimum{};
  minimum.min_width = static_cast<int>(settings.min_inner_width);
  minimum.min_height = static_cast<int>(settings.min_inner_height);
  gtk_window_set_geometry_hints(GTK_WINDOW(window), nullptr, &minimum, GDK_HINT_MIN_SIZE);
  gtk_window_set_resizable(GTK_WINDOW(window), settings.resizable);

  web_view_ = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", web_context_, "user-content-manager",
                                           content_manager_, "is-controlled-by-automation", automation_, nullptr));
  if (!web_view_) return "the web view could not be created";
  // Without the view's own drop handling a dropped file is only a page event; the
  // navigation policy above keeps an unhandled drop from opening the file.
  g_signal_connect(web_view_, "decide-policy", G_CALLBACK(on_decide_policy), nullptr);
  g_signal_connect(web_view_, "load-changed", G_CALLBACK(on_load_changed), this);
  // Answers that come after the window closed find no view.
  g_signal_connect(web_view_, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer view) { *static_cast<WebKitWebView**>(view) = nullptr; }),
                   &web_view_);
  WebKitSettings* view_settings = webkit_web_view_get_settings(web_view_);
  webkit_settings_set_enable_write_console_messages_to_stdout(view_settings, automation_);
  recovery_.emplace(settings.page, desktop_is_german());
  restart_page_when_its_process_ends(web_view_, *recovery_);
  forward_pinches_to_page(web_view_);
  if (automation_) accept_test_pinches(content_manager_, web_view_);

  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(web_view_));
  window_ = GTK_WINDOW(window);
  // The view asks to close when WebDriver ends its session or the page calls window.close();
  // like the user's close, that ends the program.
  g_signal_connect_swapped(web_view_, "close", G_CALLBACK(gtk_widget_destroy), window);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  std::string page = std::string(kAppOrigin) + "/" + settings.page;
  webkit_web_view_load_uri(web_view_, page.c_str());
  gtk_widget_show_all(window);
  return std::nullopt;
}

bool GtkShell::still_shown(PageLoad page, std::string_view command) const {
  if (page == page_) return true;
  std::cerr << "the answer to " << command << " is dropped: the page that asked has gone" << std::endl;
  return false;
}

void GtkShell::present_window(const std::string& label) {
  GList* toplevels = gtk_window_list_toplevels();
  for (GList* item = toplevels; item; item = item->next) {
    GtkWindow* window = GTK_WINDOW(item->data);
    if (label != gtk_widget_get_name(GTK_WIDGET(window))) continue;
    gtk_window_deiconify(window);
    // A window manager lets a window take the focus on a request as recent as the user's
    // last action; the X server's clock now is the time of this start.
    GdkWindow* surface = gtk_widget_get_window(GTK_WIDGET(window));
    const guint32 now = surface && GDK_IS_X11_WINDOW(surface) ? gdk_x11_get_server_time(surface) : GDK_CURRENT_TIME;
    gtk_window_present_with_time(window, now);
  }
  g_list_free(toplevels);
}

std::optional<std::string> GtkShell::run(const AppContext& context) {
  context_ = &context;
  if (!gtk_init_check(nullptr, nullptr)) {
    const char* display = g_getenv("DISPLAY");
    return "Gtk(InitFailed { reason: \"cannot open display '" + std::string(display ? display : "") + "'\" })";
  }
  g_set_prgname(context.config.product_name.c_str());
  g_set_application_name(context.config.product_name.c_str());
  set_default_window_icon();
  build_web_context();
  build_content_manager();
  if (auto error = setup_(*this)) return "Failed to setup app: " + *error;
  gtk_main();
  return std::nullopt;
}

}  // namespace brv
