#include "platform/gtk/update_prompt_dialog.h"

namespace brv {
namespace {

void on_response(GtkDialog* dialog, gint response, gpointer data) {
  auto* answered = static_cast<std::function<void(bool)>*>(data);
  // The handler goes with the dialog: a second response cannot answer twice.
  auto answer = std::move(*answered);
  gtk_widget_destroy(GTK_WIDGET(dialog));
  answer(response == GTK_RESPONSE_OK);
}

}  // namespace

void show_update_prompt(GtkWindow* parent, const UpdatePrompt& prompt, std::function<void(bool)> answered) {
  GtkWidget* dialog = gtk_message_dialog_new(parent, GTK_DIALOG_DESTROY_WITH_PARENT, GTK_MESSAGE_INFO,
                                             GTK_BUTTONS_NONE, "%s", prompt.text.c_str());
  gtk_window_set_title(GTK_WINDOW(dialog), prompt.title.c_str());
  GtkWidget* cancel = gtk_dialog_add_button(GTK_DIALOG(dialog), prompt.cancel_label.c_str(), GTK_RESPONSE_CANCEL);
  GtkWidget* ok = gtk_dialog_add_button(GTK_DIALOG(dialog), prompt.ok_label.c_str(), GTK_RESPONSE_OK);
  // The labels are the texts themselves, never mnemonics.
  gtk_button_set_use_underline(GTK_BUTTON(cancel), FALSE);
  gtk_button_set_use_underline(GTK_BUTTON(ok), FALSE);
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK);
  g_signal_connect_data(dialog, "response", G_CALLBACK(on_response), new std::function<void(bool)>(std::move(answered)),
                        [](gpointer data, GClosure*) { delete static_cast<std::function<void(bool)>*>(data); },
                        GConnectFlags{});
  gtk_widget_show(dialog);
}

}  // namespace brv
