#include "platform/gtk/bridge_channel.h"

#include <string>

#include "core/bridge_message.h"
#include "platform/gtk/gtk_shell.h"

namespace brv {
namespace {

constexpr const char* kChannelName = "brvInvoke";

void reply_with(WebKitScriptMessageReply* reply, JSCContext* js, const BridgeAnswer& answer) {
  std::string json = answer.envelope().dump(-1, ' ', false, Json::error_handler_t::replace);
  JSCValue* value = jsc_value_new_string(js, json.c_str());
  webkit_script_message_reply_return_value(reply, value);
  g_object_unref(value);
}

gboolean on_message(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply, gpointer data) {
  auto& shell = *static_cast<GtkShell*>(data);
  JSCContext* js = jsc_value_get_context(message);
  gchar* text = jsc_value_is_string(message) ? jsc_value_to_string(message) : nullptr;
  Json parsed = parse_bridge_message(text ? text : "");
  g_free(text);
  if (!parsed.is_object() || !parsed.contains("command") || !parsed["command"].is_string()) {
    reply_with(reply, js, BridgeAnswer::failure("malformed bridge call"));
    return TRUE;
  }
  BridgeCall call{parsed["command"].get<std::string>(), parsed.value("args", Json::object())};
  webkit_script_message_reply_ref(reply);
  g_object_ref(js);
  shell.route(std::move(call), [reply, js](BridgeAnswer answer) {
    reply_with(reply, js, answer);
    webkit_script_message_reply_unref(reply);
    g_object_unref(js);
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
