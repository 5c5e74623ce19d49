/*
 * Builds the GTK message dialogs for the update question and for a failed update. Both functions
 * return as soon as the dialog is shown. The question's answer comes later, through the response
 * signal, whose handler destroys the dialog before it reports the choice.
 */
#include "platform/gtk/update_prompt_dialog.h"

namespace brv {
namespace {

void on_response(GtkDialog* dialog, gint response, gpointer data) {
  auto* answered = static_cast<std::function<void(bool)>*>(data);
  // The handler goes with the dialog: a second response cannot answer twice.
  auto answer = std::move(*answered);
  gtk_widget_destroy(GTK_WIDGET(dialog));
  // Closing the window gives GTK_RESPONSE_DELETE_EVENT, which is not OK and so reports false, like
  // Cancel.
  answer(response == GTK_RESPONSE_OK);
}

GtkWidget* message_dialog(GtkWindow* parent, GtkMessageType type, const std::string& title, const std::string& text) {
  // The text is an argument of "%s", so a percent sign in it is not read as a format directive.
  GtkWidget* dialog =
      gtk_message_dialog_new(parent, GTK_DIALOG_DESTROY_WITH_PARENT, type, GTK_BUTTONS_NONE, "%s", text.c_str());
  gtk_window_set_title(GTK_WINDOW(dialog), title.c_str());
  return dialog;
}

void add_button(GtkWidget* dialog, const std::string& label, GtkResponseType response) {
  GtkWidget* button = gtk_dialog_add_button(GTK_DIALOG(dialog), label.c_str(), response);
  // The labels are the texts themselves, never mnemonics.
  gtk_button_set_use_underline(GTK_BUTTON(button), FALSE);
}

}  // namespace

void show_update_prompt(GtkWindow* parent, const UpdatePrompt& prompt, std::function<void(bool)> answered) {
  GtkWidget* dialog = message_dialog(parent, GTK_MESSAGE_INFO, prompt.title, prompt.text);
  add_button(dialog, prompt.cancel_label, GTK_RESPONSE_CANCEL);
  add_button(dialog, prompt.ok_label, GTK_RESPONSE_OK);
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK);
  // The connection owns the heap copy of answered: the notifier deletes it with the closure, even
  // when the dialog goes with its parent and no response ever comes.
  g_signal_connect_data(dialog, "response", G_CALLBACK(on_response), new std::function<void(bool)>(std::move(answered)),
                        [](gpointer data, GClosure*) { delete static_cast<std::function<void(bool)>*>(data); },
                        GConnectFlags{});
  gtk_widget_show(dialog);
}

void show_update_failure(GtkWindow* parent, const UpdateFailureNotice& notice) {
  GtkWidget* dialog = message_dialog(parent, GTK_MESSAGE_ERROR, notice.title, notice.text);
  add_button(dialog, notice.button_label, GTK_RESPONSE_OK);
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK);
  g_signal_connect(dialog, "response", G_CALLBACK(gtk_widget_destroy), nullptr);
  gtk_widget_show(dialog);
}

}  // namespace brv
