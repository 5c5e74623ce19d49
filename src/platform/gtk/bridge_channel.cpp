#include "platform/gtk/bridge_channel.h"

#include <string>

#include "core/bridge_message.h"
#include "platform/gtk/gtk_shell.h"

namespace brv {
namespace {

constexpr const char* kChannelName = "brvInvoke";

// The message's own JavaScript context is WebKit's, which WebKit lets go when it is idle;
// an answer that came later held the last reference and destroyed the context's virtual
// machine under WebKit. Answers are therefore made in a context of the host's own, which
// lives as long as the process (the reply serialises the value at once).
JSCContext* reply_context() {
  static JSCContext* const context = jsc_context_new();
  return context;
}

void reply_with(WebKitScriptMessageReply* reply, const BridgeAnswer& answer) {
  std::string json = answer.envelope().dump(-1, ' ', false, Json::error_handler_t::replace);
  JSCValue* value = jsc_value_new_string(reply_context(), json.c_str());
  webkit_script_message_reply_return_value(reply, value);
  g_object_unref(value);
}

gboolean on_message(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply, gpointer data) {
  auto& shell = *static_cast<GtkShell*>(data);
  gchar* text = jsc_value_is_string(message) ? jsc_value_to_string(message) : nullptr;
  auto read = read_bridge_message(text ? text : "");
  g_free(text);
  if (auto* refusal = std::get_if<std::string>(&read)) {
    reply_with(reply, BridgeAnswer::failure(std::move(*refusal)));
    return TRUE;
  }
  BridgeCall call = std::move(std::get<BridgeCall>(read));
  std::string command = call.command;
  // Answers arrive on the main thread, where the reply is taken and let go.
  webkit_script_message_reply_ref(reply);
  shell.route(std::move(call), [reply, &shell, page = shell.page(), command](BridgeAnswer answer) {
    if (shell.still_shown(page, command)) reply_with(reply, answer);
    webkit_script_message_reply_unref(reply);
  });
  return TRUE;
}

}  // namespace

void connect_bridge_channel(WebKitUserContentManager* content_manager, GtkShell& shell) {
  webkit_user_content_manager_register_script_message_handler_with_reply(content_manager, kChannelName, nullptr);
  std::string signal = std::string("script-message-with-reply-received::") + kChannelName;
  g_signal_connect(content_manager, signal.c_str(), G_CALLBACK(on_message), &shell);
}

}  // namespace brv
