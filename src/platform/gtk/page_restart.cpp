/*
 * Acts on the end of the page's web process. The signal handler translates WebKit's reason, passes
 * it with the current time to the recovery, and carries out the step that comes back. That is
 * either loading an address again or replacing the view with a text; for any other step the window
 * stays as it is.
 */
#include "platform/gtk/page_restart.h"

#include <iostream>

namespace brv {
namespace {

WebProcessEnd end_of(WebKitWebProcessTerminationReason reason) {
  switch (reason) {
    case WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT:
      return WebProcessEnd::exceeded_memory_limit;
    case WEBKIT_WEB_PROCESS_TERMINATED_BY_API:
      return WebProcessEnd::ended_by_program;
    case WEBKIT_WEB_PROCESS_CRASHED:
      break;
  }
  // A crash and any reason the switch does not list both end here.
  return WebProcessEnd::crashed;
}

// Every end but the memory limit reads as a crash, ended_by_program included.
const char* what_happened(WebProcessEnd end) {
  return end == WebProcessEnd::exceeded_memory_limit ? "exceeded its memory limit" : "crashed";
}

// No page can show the text any more, so a label takes the view's place in the window.
void show_in_place_of(WebKitWebView* view, const std::string& text) {
  // Read before the removal, after which the view has no parent. A GtkWindow holds a single child,
  // so the view must leave before the label can go in.
  GtkWidget* window = gtk_widget_get_parent(GTK_WIDGET(view));
  // The shell goes on holding its pointer to the view.
  g_object_ref(view);
  gtk_container_remove(GTK_CONTAINER(window), GTK_WIDGET(view));
  GtkWidget* label = gtk_label_new(text.c_str());
  gtk_label_set_line_wrap(GTK_LABEL(label), TRUE);
  gtk_container_add(GTK_CONTAINER(window), label);
  gtk_widget_show(label);
}

void on_web_process_terminated(WebKitWebView* view, WebKitWebProcessTerminationReason reason, gpointer data) {
  const WebProcessEnd end = end_of(reason);
  auto step = static_cast<WebProcessRecovery*>(data)->after(end, WebProcessRecovery::Clock::now());
  if (auto* reload = std::get_if<ReloadPage>(&step)) {
    std::cerr << "the page's web process " << what_happened(end) << "; loading the page again" << std::endl;
    webkit_web_view_load_uri(view, reload->address.c_str());
  } else if (auto* gave_up = std::get_if<GiveUpPage>(&step)) {
    std::cerr << "the page's web process " << what_happened(end) << " once more: " << gave_up->text << std::endl;
    show_in_place_of(view, gave_up->text);
  }
}

}  // namespace

void restart_page_when_its_process_ends(WebKitWebView* view, WebProcessRecovery& recovery) {
  g_signal_connect(view, "web-process-terminated", G_CALLBACK(on_web_process_terminated), &recovery);
}

}  // namespace brv
