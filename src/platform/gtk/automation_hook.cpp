/*
 * Connects WebKit's automation to the shell in two stages: the web context is opened to
 * automation, and each session that starts then gets the program's name and version and a handler
 * that supplies the view. That handler returns the shell's own view instead of creating one. The
 * shell travels as a plain pointer in both signals, so it must outlive them.
 */
#include "platform/gtk/automation_hook.h"

#include "platform/gtk/gtk_shell.h"

namespace brv {
namespace {

WebKitWebView* on_create_web_view(WebKitAutomationSession*, gpointer data) {
  return static_cast<GtkShell*>(data)->web_view();
}

void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer data) {
  auto& shell = *static_cast<GtkShell*>(data);
  const auto& package = shell.context().package;
  // The driver matches its browserName capability against this name.
  WebKitApplicationInfo* info = webkit_application_info_new();
  webkit_application_info_set_name(info, package.name.c_str());
  webkit_application_info_set_version(info, package.version.major, package.version.minor, package.version.patch);
  webkit_automation_session_set_application_info(session, info);
  // The session keeps its own reference to the info.
  webkit_application_info_unref(info);
  g_signal_connect(session, "create-web-view", G_CALLBACK(on_create_web_view), &shell);
}

}  // namespace

void allow_automation(WebKitWebContext* web_context, GtkShell& shell) {
  webkit_web_context_set_automation_allowed(web_context, TRUE);
  g_signal_connect(web_context, "automation-started", G_CALLBACK(on_automation_started), &shell);
}

}  // namespace brv
