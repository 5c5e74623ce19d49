/*
 * Lets a worker thread ask the user for a save location. ask posts show to the main thread and
 * blocks on a future; on_response turns the user's choice into an answer and fulfils the promise,
 * which wakes the worker. Called on the main thread, ask would wait for ever, because the posted
 * task could not run.
 */
#include "platform/gtk/gtk_save_dialog.h"

#include <future>
#include <memory>
#include <string>

namespace brv {
namespace {

SaveDialogAnswer answer_of(GtkFileChooser* chooser, gint response) {
  if (response != GTK_RESPONSE_ACCEPT) return {};
  GFile* file = gtk_file_chooser_get_file(chooser);
  if (!file) return {SaveDialogAnswer::Kind::NotAFile, {}, "the save dialog answered no location"};
  SaveDialogAnswer answer;
  if (char* path = g_file_get_path(file)) {
    answer = {SaveDialogAnswer::Kind::Chosen, path, {}};
    g_free(path);
  } else {
    // A location without a local path gives null above, so its URI goes into the message instead.
    char* uri = g_file_get_uri(file);
    answer = {SaveDialogAnswer::Kind::NotAFile, {}, std::string("the chosen location is no local file: ") + uri};
    g_free(uri);
  }
  g_object_unref(file);
  return answer;
}

void on_response(GtkNativeDialog* dialog, gint response, gpointer data) {
  auto* promise = static_cast<std::promise<SaveDialogAnswer>*>(data);
  promise->set_value(answer_of(GTK_FILE_CHOOSER(dialog), response));
  // The promise allocated in show and the reference from gtk_file_chooser_native_new both end
  // here, after the chooser has been read.
  delete promise;
  g_object_unref(dialog);
}

void show(const SaveDialogRequest& request, GtkWindow* parent, std::promise<SaveDialogAnswer> promise) {
  GtkFileChooserNative* dialog =
      gtk_file_chooser_native_new(request.title.c_str(), parent, GTK_FILE_CHOOSER_ACTION_SAVE, nullptr, nullptr);
  GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
  gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(dialog), TRUE);
  gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
  gtk_file_chooser_set_current_name(chooser, request.suggested_name.c_str());
  GtkFileFilter* filter = gtk_file_filter_new();
  gtk_file_filter_set_name(filter, request.filter.name.c_str());
  gtk_file_filter_add_pattern(filter, any_case_glob(request.filter.extension).c_str());
  gtk_file_chooser_add_filter(chooser, filter);
  g_signal_connect(dialog, "response", G_CALLBACK(on_response), new std::promise<SaveDialogAnswer>(std::move(promise)));
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(dialog));
}

}  // namespace

SaveDialogAnswer GtkSaveDialog::ask(const SaveDialogRequest& request) {
  // std::function needs a copyable target and a promise can only be moved, so the task holds it
  // through a shared pointer.
  auto promise = std::make_shared<std::promise<SaveDialogAnswer>>();
  auto answer = promise->get_future();
  // request may be captured by reference because this frame stays blocked in get until the
  // response has come.
  main_thread_.post([this, &request, promise] { show(request, parent_(), std::move(*promise)); });
  return answer.get();
}

}  // namespace brv
