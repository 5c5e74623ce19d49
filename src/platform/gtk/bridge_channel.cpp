#include "platform/gtk/bridge_channel.h"

#include <iostream>
#include <string>

#include "core/answer_batch.h"
#include "core/bridge_message.h"
#include "platform/gtk/gtk_shell.h"

namespace brv {
namespace {

constexpr const char* kChannelName = "brvInvoke";
// Runs in the page with the argument answers; the page bridge's own function settles the
// calls. Nothing of the answers is written into the script's text.
constexpr const char* kTakeAnswers = "__brvBridgeAnswers(answers);";

struct BridgeChannel {
  GtkShell& shell;
  AnswerBatch answers;
};

// No callback: the host takes nothing back from the page, and WebKit lets go of the
// script's result itself.
void deliver(GtkShell& shell, const std::string& answers) {
  WebKitWebView* view = shell.web_view();
  if (!view) {
    std::cerr << "answers to the page are dropped: the web view has gone" << std::endl;
    return;
  }
  GVariantDict arguments;
  g_variant_dict_init(&arguments, nullptr);
  g_variant_dict_insert(&arguments, "answers", "s", answers.c_str());
  GVariant* dictionary = g_variant_ref_sink(g_variant_dict_end(&arguments));
  webkit_web_view_call_async_javascript_function(view, kTakeAnswers, -1, dictionary, nullptr, nullptr, nullptr, nullptr, nullptr);
  g_variant_unref(dictionary);
}

// The message is read as text here and nothing of WebKit's is kept: WebKit lets go of the
// value's JavaScript context when it is idle.
std::string message_text(WebKitJavascriptResult* result) {
  JSCValue* value = webkit_javascript_result_get_js_value(result);
  if (!jsc_value_is_string(value)) return {};
  gchar* text = jsc_value_to_string(value);
  std::string copy = text ? text : "";
  g_free(text);
  return copy;
}

void on_message(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer data) {
  auto& channel = *static_cast<BridgeChannel*>(data);
  auto [id, read] = read_bridge_message(message_text(result));
  if (id.empty()) {
    std::cerr << "a bridge message without a call id is dropped: no answer could reach its sender" << std::endl;
    return;
  }
  PageLoad page = channel.shell.page();
  if (auto* refusal = std::get_if<std::string>(&read)) {
    channel.answers.add(page, "a malformed call", std::move(id), BridgeAnswer::failure(std::move(*refusal)));
    return;
  }
  BridgeCall call = std::move(std::get<BridgeCall>(read));
  std::string command = call.command;
  // Answers arrive on the main thread.
  channel.shell.route(std::move(call), [&answers = channel.answers, page, command, id](BridgeAnswer answer) {
    answers.add(page, command, id, answer);
  });
}

}  // namespace

void connect_bridge_channel(WebKitUserContentManager* content_manager, GtkShell& shell) {
  auto* channel = new BridgeChannel{
      shell,
      AnswerBatch(
          shell.main_thread(), [&shell](PageLoad page, std::string_view command) { return shell.still_shown(page, command); },
          [&shell](const std::string& answers) { deliver(shell, answers); }),
  };
  std::string signal = std::string("script-message-received::") + kChannelName;
  g_signal_connect_data(content_manager, signal.c_str(), G_CALLBACK(on_message), channel,
                        [](gpointer data, GClosure*) { delete static_cast<BridgeChannel*>(data); }, GConnectFlags(0));
  webkit_user_content_manager_register_script_message_handler(content_manager, kChannelName);
}

}  // namespace brv
